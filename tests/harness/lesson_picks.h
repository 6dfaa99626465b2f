// The cases both picking lessons (overlap_pick, board_pick) list, each lesson file its own: a
// press whose printed report the page quotes (LessonReport), and the colour-ID pick of a press
// set beside selection's records (ColourIdPick); and selection mode as both programs enter it.
#ifndef DEMO_LESSON_PICKS_H
#define DEMO_LESSON_PICKS_H

#include <GL/glut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"
#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "apitrace.h"
#include "../tools/gallery.h"
#include <climits>
#include <limits>
#include "lesson_selection_accum.h"

namespace {

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;

// The printed form of a depth word, as both picking programs print it.
inline std::string printedDepth(GLuint word)
{
    char s[32];
    snprintf(s, sizeof s, "%g", (float)word / 2147483648.0f);
    return s;
}

struct ReportCase {
    const char *id, *program;
    int width, height;   // the window; 0 keeps the start size
    int x, y;            // the press
    std::string phrase;  // what the lesson says beside the quoted report
    std::string experiment = "";   // the variant with this experiment's patch; empty: the program
    std::string error = "";        // what it writes to standard error under MESA_DEBUG=1
    bool commandShown = false;     // the lesson gives the command line of this press
    std::string asks = "";         // the question that asks for this press, up to "(x, y)"
};

inline void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.id; }

// The output holds a whole report of a press: "hits = N", then three lines for each record.
inline bool wholeReport(const std::string &s)
{
    size_t n = s.find('\n');
    if (n == std::string::npos)
        return false;
    int hits = std::stoi(s.substr(s.find('=') + 1));
    size_t lines = 0;
    for (char ch : s)
        lines += ch == '\n';
    return lines == 1 + 3 * (size_t)std::max(hits, 0);
}

class LessonReport : public ::testing::TestWithParam<ReportCase> {};

// The lesson quotes the whole report of the press, and states where the press was.
TEST_P(LessonReport, QuotedReportIsTheProgramsOutput)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const ReportCase &c = GetParam();
    demo::Options o;
    if (!c.experiment.empty())
        o.executable = demo::experimentPath(c.program, c.experiment);
    if (!c.error.empty())
        o.env = {"MESA_DEBUG=1"};
    START(app, c.program, o);
    if (c.width) {
        ASSERT_TRUE(app.resize(c.width, c.height));
    }
    const int button = 1;   // the left button, which picks
    app.click(button, c.x, c.y);
    ASSERT_TRUE(app.waitOutput(wholeReport)) << "no whole report; output: " << app.output();
    EXPECT_LESSON_SAYS(c.program, folded(app.output()));
    EXPECT_LESSON_SAYS(c.program, c.phrase);
    // Each line of names ends with a space, which the page's reports leave out and say so.
    std::istringstream lines(app.output());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("name is") != std::string::npos || line.find("names are") != std::string::npos) {
            EXPECT_EQ(line.back(), ' ') << line;
            EXPECT_LESSON_SAYS(c.program, "The program ends each line of names with a space, which the reports here leave out.");
        }
    }
    if (c.commandShown) {
        EXPECT_LESSON_SAYS(c.program, (c.experiment.empty() ? "./demos run " + std::string(c.program)
                                                            : "./demos try " + std::string(c.program) + " " + c.experiment) +
                                          " click " + std::to_string(button) + " " + std::to_string(c.x) + " " +
                                          std::to_string(c.y));
    }
    if (!c.asks.empty()) {
        EXPECT_LESSON_SAYS(c.program, c.asks + " " + said(c.x, c.y));
    }
    if (!c.error.empty()) {
        std::string seen = app.errors();
        EXPECT_NE(seen.find(c.error), std::string::npos) << "standard error: " << seen;
        EXPECT_LESSON_SAYS(c.program, c.error);
    }
}

// Selection mode, as both picking programs enter it: the buffer, GL_SELECT, an empty name stack
// with one entry that the drawing replaces, and the projection matrix current.
inline void enterSelection(GLuint *buffer, GLsizei size, bool pushZero = true)
{
    glSelectBuffer(size, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    if (pushZero)
        glPushName(0);
    glMatrixMode(GL_PROJECTION);
}

// Colour-ID picking, which the picking lessons set beside selection mode: it reads back the one
// pixel under the pointer, the pointer's own, and the object drawn there names the pick. In these
// programs the picture's colour already tells the object (each rectangle its colour, each
// square's red its column and green its row), so the start picture's pixel under the press is
// what that pick gives; selection, pressed at the same place, reports more.
struct ColourIdCase {
    const char *id, *program;
    int x, y;              // the press
    demo::Rgb under;       // the colour of the pixel under it: the one object a colour-ID pick names
    int selectionHits;     // the records selection mode makes for the same press
    std::string before, after;   // the lesson's phrase: before + "(x, y)" + after, or `after` alone
};

inline void PrintTo(const ColourIdCase &c, std::ostream *os) { *os << c.id; }

class ColourIdPick : public ::testing::TestWithParam<ColourIdCase> {};

TEST_P(ColourIdPick, OnePixelNamesOneObjectWhereSelectionReportsMore)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const ColourIdCase &c = GetParam();
    START(app, c.program);
    demo::Image start = app.settled();
    EXPECT_TRUE(demo::colourAt(start, c.x, c.y, c.under));
    app.click(1, c.x, c.y);
    ASSERT_TRUE(app.waitOutput(wholeReport)) << "no whole report of the press at " << said(c.x, c.y)
                                             << "; output: " << app.output();
    const std::string out = app.output();
    EXPECT_EQ(std::stoi(out.substr(out.find('=') + 1)), c.selectionHits) << out;
    EXPECT_LESSON_SAYS(c.program, c.before.empty() ? c.after : c.before + said(c.x, c.y) + c.after);
    demo::expectCleanEscape(app);
}

} // namespace

#endif
