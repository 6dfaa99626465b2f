// The figures that the lessons of the picking and accumulation programs state, measured from
// the programs: their reports and traces as they run, and their own functions called in this
// process. Each figure is tied to the phrase of the lesson that states it, so that the page and
// the program cannot drift apart.
//
// The programs' sources are compiled in here, each in a namespace of its own (their headers are
// included first, so that they stay outside): overlap::drawRects, board::processHits,
// persp::accPerspective and so on are the programs' own functions.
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

namespace overlap {
#include "../../selection/overlap_pick.cpp"
}
namespace board {
#include "../../selection/board_pick.cpp"
}
namespace persp {
#include "../../accum/jitter_persp.cpp"
}
namespace ortho {
#include "../../accum/jitter_ortho.cpp"
}

#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "apitrace.h"
#include "../tools/gallery.h"

#include <climits>
#include <limits>

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;

namespace {

void perspPass(int j);
std::string withCommas(int n);

// The printed form of a depth word, as both picking programs print it.
std::string printedDepth(GLuint word)
{
    char s[32];
    snprintf(s, sizeof s, "%g", (float)word / 2147483648.0f);
    return s;
}

// A number as the lessons write it: at most six significant digits, no trailing zeros.
std::string g(double v)
{
    char s[32];
    snprintf(s, sizeof s, "%g", v == 0 ? 0.0 : v);
    return s;
}

// "(x, y)", the way the lessons write a press, a pixel or a point.
std::string said(double x, double y) { return "(" + g(x) + ", " + g(y) + ")"; }

// The GL's release as the lessons name it, "Mesa 22.3", from GL_VERSION in the test's window.
std::string mesaRelease()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
    std::string v = (const char *)glGetString(GL_VERSION);
    size_t at = v.find("Mesa ");
    if (at == std::string::npos)
        return v;
    size_t dot = v.find('.', at);
    return v.substr(at, v.find_first_not_of("0123456789", dot + 1) - at);
}

// The Debian release of this machine, "12", from /etc/debian_version; empty elsewhere.
std::string debianRelease()
{
    std::string v = demo::readFile("/etc/debian_version");
    return v.substr(0, v.find_first_not_of("0123456789"));
}

// The bits of a colour channel in the test's window, and its top level, 255 for 8 bits.
int channelBits()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
    GLint bits = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    return bits;
}
int topLevel() { return (1 << channelBits()) - 1; }

// The caption of a program's experiment, picture or animation in programs.txt.
std::string experimentCaption(const std::string &program, const std::string &name)
{
    for (const demo::Experiment &e : demo::program(program).experiments)
        if (e.name == name)
            return e.caption;
    ADD_FAILURE() << program << " has no experiment " << name;
    return "";
}
std::string pictureCaption(const std::string &program, const std::string &state)
{
    for (const demo::Picture &p : demo::program(program).pictures)
        if (p.state == state)
            return p.caption;
    ADD_FAILURE() << program << " has no picture " << state;
    return "";
}
std::string animationCaption(const std::string &program, const std::string &name)
{
    for (const demo::Animation &a : demo::program(program).animations)
        if (a.name == name)
            return a.caption;
    ADD_FAILURE() << program << " has no animation " << name;
    return "";
}

// The frames of an animated WebP of the gallery: its ANMF chunks.
int webpFrames(const std::string &file)
{
    std::string webp = demo::readFile(demo::sourceDir() + "/docs/gallery/" + file);
    int n = 0;
    for (size_t at = webp.find("ANMF"); at != std::string::npos; at = webp.find("ANMF", at + 4))
        n++;
    return n;
}

// ---- Reports of the running programs, quoted in the lessons ------------------------------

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

void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.id; }

// The output holds a whole report of a press: "hits = N", then three lines for each record.
bool wholeReport(const std::string &s)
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

INSTANTIATE_TEST_SUITE_P(Presses, LessonReport, ::testing::Values(
    ReportCase{"overlapCentre", "overlap_pick", 0, 0, 100, 100, "A press at the centre, (100, 100), prints"},
    ReportCase{"overlapBesideYellow", "overlap_pick", 0, 0, 152, 100,
               "A press at (152, 100), two pixels right of yellow's right edge"},
    ReportCase{"boardCentre", "board_pick", 0, 0, 50, 50, "a press at (50, 50), inside the centre square"},
    ReportCase{"boardLine", "board_pick", 0, 0, 66, 16, "at (66, 16), on the line between the top squares of the last two columns"},
    ReportCase{"boardCorner", "board_pick", 0, 0, 33, 67, "at (33, 67), where four squares meet"},
    ReportCase{"boardAboveRowLine", "board_pick", 0, 0, 50, 65,
               "the square below. The unchanged program reports both"},
    ReportCase{"boardWideAboveRowLine", "board_pick", 104, 100, 50, 65,
               "in a 104 x 100 window the unchanged program reports both squares as well"},
    // The experiments whose effect is in the report, not in the picture.
    ReportCase{"overlapOnePixelOnYellowsEdge", "overlap_pick", 0, 0, 150, 100,
               "a press at (150, 100) reports yellow and cyan", "pick-1x1", "", true},
    ReportCase{"overlapOnePixelBesideYellow", "overlap_pick", 0, 0, 152, 100,
               "In this variant a press at (152, 100) makes a box from x 151.5 to 152.5, which misses yellow", "pick-1x1"},
    ReportCase{"overlapPickAfterOrtho", "overlap_pick", 0, 0, 100, 100,
               "a press at the centre, where all three lie, reports no hits", "pick-after-ortho", "", true},
    ReportCase{"overlapSmallBuffer", "overlap_pick", 0, 0, 100, 100,
               "a press at the centre reports -1 and no record", "small-buffer", "", true},
    ReportCase{"overlapFarFirst", "overlap_pick", 0, 0, 100, 100,
               "magenta's comes first and yellow's last, in the order they were drawn, the farthest first",
               "far-first", "", true},
    ReportCase{"boardOnePixelAboveRowLine", "board_pick", 0, 0, 50, 65,
               "The variant reports the centre square alone", "pick-1x1"},
    ReportCase{"boardNoPushName", "board_pick", 0, 0, 50, 16,
               "a press at (50, 16), in the top square of the middle column (column 1, row 2)",
               "no-push-name", "GL_INVALID_OPERATION in glLoadName", true},
    // The questions.
    ReportCase{"overlapNearTheBottom", "overlap_pick", 0, 0, 100, 185, "Yellow alone, the y flip at work (window y 15)", "", "", false,
               "1. Predict what a press at"},
    ReportCase{"overlapLeftOfYellow", "overlap_pick", 0, 0, 40, 100, "only magenta, at the back, is there", "", "", false,
               "2. Predict what a press at"},
    ReportCase{"overlapSmallBufferOneRecord", "overlap_pick", 0, 0, 40, 100,
               "One record of four words fits in the 5 words, so nothing overflows", "small-buffer", "", false,
               "3. With the small-buffer variant, predict what the same press at"},
    ReportCase{"boardRightColumn", "board_pick", 0, 0, 83, 50, "column 2 and row 1: names are 2 1", "", "", false,
               "1. Predict what a press at"},
    ReportCase{"boardNearBothLines", "board_pick", 0, 0, 66, 33, "Four records: the box reaches across both lines", "", "", false,
               "2. Predict how many records a press at"},
    ReportCase{"boardUnchangedTopMiddle", "board_pick", 0, 0, 50, 16,
               "The unchanged program reports both names for the same press"}),
    [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.id); });

// The pick matrix that gluPickMatrix puts in front of the projection, for the press at
// (152, 100) in the 200 x 200 window: read from a trace of the program.
TEST(OverlapPickLesson, PickMatrixScalesByFortyAndMovesThePressToTheCentre)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("overlap_pick", [](App &app) {
        app.click(1, 152, 100);
        app.waitOutput([](const std::string &s) { return s.find("hits = ") != std::string::npos; });
    });
    std::vector<Call> vp, tr, sc, orth = demo::callsNamed(calls, "glOrtho"), sel = demo::callsNamed(calls, "glSelectBuffer");
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            vp.push_back(c);
        if (c.name == "glTranslatef" || c.name == "glTranslated")
            tr.push_back(c);
        if (c.name == "glScalef" || c.name == "glScaled")
            sc.push_back(c);
    }
    ASSERT_FALSE(vp.empty());
    ASSERT_EQ(tr.size(), 1u) << "gluPickMatrix makes one translation";
    // Every GL call of the program's pick is in the trace, GLU's own calls too.
    for (const char *call : {"glGetIntegerv", "glSelectBuffer", "glRenderMode", "glInitNames", "glPushName", "glMatrixMode",
                             "glPushMatrix", "glLoadIdentity", "glLoadName", "glBegin", "glVertex3i", "glEnd", "glPopMatrix",
                             "glFlush"})
        EXPECT_FALSE(demo::callsNamed(calls, call).empty()) << call;
    EXPECT_LESSON_SAYS("overlap_pick", "A trace is a log of every GL call a program made, recorded with apitrace.");
    ASSERT_EQ(sc.size(), 1u) << "gluPickMatrix makes one scale";
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    EXPECT_NEAR(tr[0].arg("x"), (w - 2 * 152) / 5, 1e-6);
    EXPECT_NEAR(tr[0].arg("x"), -20.8, 1e-6);
    EXPECT_NEAR(tr[0].arg("y"), (h - 2 * (h - 100)) / 5, 1e-6);
    EXPECT_EQ(tr[0].arg("y"), 0.0);
    EXPECT_EQ(sc[0].arg("x"), 40.0);
    EXPECT_EQ(sc[0].arg("y"), 40.0);
    EXPECT_EQ(sc[0].arg("z"), 1.0);
    // Window x 152 is 0.52 in normalised x, and the box's edges map to -1 and +1.
    auto picked = [&](double wx) { return sc[0].arg("x") * (wx / (w / 2) - 1) + tr[0].arg("x"); };
    EXPECT_NEAR(152 / (w / 2) - 1, 0.52, 1e-12);
    EXPECT_NEAR(picked(152), 0.0, 1e-5);
    EXPECT_NEAR(picked(149.5), -1.0, 1e-5);
    EXPECT_NEAR(picked(154.5), 1.0, 1e-5);
    EXPECT_EQ(100 - 2.5, 97.5);
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 152 is 0.52 in normalised x; 40 x 0.52 - 20.8 = 0, the centre");
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 149.5 gives -1 and 154.5 gives +1");
    EXPECT_LESSON_SAYS("overlap_pick", "(and y from 97.5 to 102.5)");
    EXPECT_LESSON_SAYS("overlap_pick", "Yellow's right edge is at scene x 6, window x 150");
    EXPECT_LESSON_SAYS("overlap_pick", "window y is 200 - 100 = 100");
    EXPECT_LESSON_SAYS("overlap_pick", "a scale by 200 / 5 = 40 in x and in y");
    EXPECT_LESSON_SAYS("overlap_pick", "a translation by (200 - 2 x 152) / 5 = -20.8 in x and (200 - 2 x 100) / 5 = 0 in y");

    // The same figures, as the trace gives them: the region's size from the scale, its edges
    // from where the pick matrix puts the clip range, the scene from the glOrtho call.
    ASSERT_FALSE(orth.empty());
    ASSERT_EQ(sel.size(), 1u);
    const Call &o = orth.back();
    const double region = w / sc[0].arg("x");
    EXPECT_EQ(region, 5.0);
    auto windowAt = [&](double ndc) { return ((ndc - tr[0].arg("x")) / sc[0].arg("x") + 1) * w / 2; };
    auto windowYAt = [&](double ndc) { return ((ndc - tr[0].arg("y")) / sc[0].arg("y") + 1) * h / 2; };
    auto ndcOf = [&](double x) { return 2 * (x - o.arg("left")) / (o.arg("right") - o.arg("left")) - 1; };
    const double left = windowAt(-1), right = windowAt(1), reach = 152 - left;
    const std::string r = g(region), sel0 = g(sel[0].arg("size"));
    EXPECT_EQ(sel[0].arg("size"), 512);
    EXPECT_LESSON_SAYS("overlap_pick", "narrows the projection to a " + r + " x " + r + " pixel box at the pointer");
    EXPECT_LESSON_SAYS("overlap_pick", "The window is " + g(w) + " x " + g(h) + " pixels and shows the scene x and y from " +
                                           g(o.arg("left")) + " to " + g(o.arg("right")) + ", so one scene unit is " +
                                           g(w / (o.arg("right") - o.arg("left"))) + " pixels. For a press at the centre, " +
                                           said(w / 2, h / 2) + ", window y is " + g(h) + " - " + g(h / 2) + " = " + g(h - h / 2));
    EXPECT_EQ(o.arg("top") - o.arg("bottom"), o.arg("right") - o.arg("left"));
    EXPECT_LESSON_SAYS("overlap_pick",
                       "to normalised coordinates (" + g(ndcOf(o.arg("left"))) + " to " + g(ndcOf(o.arg("right"))) +
                           " across the window), and then the pick matrix blows the " + r + " x " + r +
                           " pixel box up to fill that whole range. For the press at " + said(152, 100) +
                           ", with the [viewport](glossary.md#viewport) (" + g(vp.back().arg("x")) + ", " + g(vp.back().arg("y")) +
                           ", " + g(w) + ", " + g(h) + "), it is a scale by " + g(w) + " / " + r + " = " + g(sc[0].arg("x")) +
                           " in x and in y, then a translation by (" + g(w) + " - 2 x 152) / " + r + " = " + g(tr[0].arg("x")) +
                           " in x and (" + g(h) + " - 2 x " + g(h - 100) + ") / " + r + " = " + g(tr[0].arg("y")) + " in y");
    EXPECT_LESSON_SAYS("overlap_pick", "Window x " + g(left) + " gives " + g(picked(left)) +
                                           " and " + g(right) + " gives +" + g(picked(right)) + ": only what lies in the box x from " +
                                           g(left) + " to " + g(right) + " (and y from " + g(windowYAt(-1)) + " to " + g(windowYAt(1)) +
                                           ") survives the clipping, which cuts away whatever falls outside -1 to 1");
    EXPECT_LESSON_SAYS("overlap_pick", "(its pick matrix in a trace of a press at " + said(152, 100) +
                                           ", and the pixels of its start picture): the region is centred on a corner, two "
                                           "pixels right of yellow's edge, and its left side at " + g(left) + " still reaches yellow's last column");
    EXPECT_LESSON_SAYS("overlap_pick", "A press at " + said(152, 100) + ", two pixels right of yellow's right edge, still finds yellow, since the box reaches " +
                                           g(reach) + " pixels each way");
    EXPECT_LESSON_SAYS("overlap_pick", "A " + r + " x " + r + " box reaches " + g(reach) + " pixels each way from it");
    EXPECT_LESSON_SAYS("overlap_pick", "Here " + sel0 + " words are far more than the three records of four words need");
    EXPECT_LESSON_SAYS("overlap_pick", "instead of " + sel0 + ".");
}

// The experiments' pick matrices and selection buffers, read from traces of the variants: the
// one-pixel region, the pick matrix behind glOrtho, the buffer of a few words.
TEST(OverlapPickLesson, TheVariantsRegionMatrixAndBufferAsTheTraceGivesThem)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    struct Press {
        std::string experiment;
        int x, y;
        std::vector<Call> calls;
        std::string report;
    };
    std::vector<Press> presses = {{"pick-1x1", 150, 100, {}, ""}, {"pick-1x1", 152, 100, {}, ""},
                                  {"pick-after-ortho", 100, 100, {}, ""}, {"small-buffer", 100, 100, {}, ""}};
    for (Press &p : presses) {
        demo::Options opts;
        opts.executable = demo::experimentPath("overlap_pick", p.experiment);
        p.calls = demo::traceRun("overlap_pick", [&](App &app) {
            app.click(1, p.x, p.y);
            EXPECT_TRUE(app.waitOutput(wholeReport)) << p.experiment << ": no whole report; output: " << app.output();
            p.report = app.output();
        }, opts);
    }
    // The one call whose name starts with `name` (glScaled or glScalef, as GLU makes it).
    auto only = [](const std::vector<Call> &calls, const std::string &name) {
        std::vector<Call> c;
        for (const Call &x : calls)
            if (x.name.compare(0, name.size(), name) == 0)
                c.push_back(x);
        EXPECT_EQ(c.size(), 1u) << name << (c.size() > 1 ? ": " + c[0].text + c[1].text : "");
        return c.empty() ? Call{} : c[0];
    };
    const double w = 200;   // the start window's width, which every press here keeps
    for (const Press &p : presses) {
        std::vector<Call> vp = demo::callsNamed(p.calls, "glViewport");
        ASSERT_FALSE(vp.empty()) << p.experiment << ": no glViewport in the trace";
        EXPECT_EQ(vp.back().arg("width"), w) << p.experiment;
    }
    // pick-1x1: the region from the scale; the box's edges where it maps the clip range.
    Call s1 = only(presses[0].calls, "glScale"), t1 = only(presses[0].calls, "glTranslate");
    Call t2 = only(presses[1].calls, "glTranslate");
    const double region = w / s1.arg("x");
    EXPECT_EQ(region, 1.0);
    auto edge = [&](const Call &t, double ndc) { return ((ndc - t.arg("x")) / s1.arg("x") + 1) * w / 2; };
    EXPECT_EQ(presses[0].report.find("the name is 1"), presses[0].report.find("the name is ")) << presses[0].report;
    EXPECT_NE(presses[0].report.find("the name is 2"), std::string::npos) << presses[0].report;
    EXPECT_EQ(presses[1].report.find("the name is 1"), std::string::npos) << presses[1].report;
    const double reach = presses[0].x - edge(t1, -1);
    EXPECT_EQ(reach, 0.5);
    EXPECT_LESSON_SAYS("overlap_pick", "The box is now " + g(region) + " x " + g(region) +
                                           ", but centred on the pointer's pixel corner (see the maths): a press at " +
                                           said(presses[0].x, presses[0].y) + " reports yellow and cyan");
    EXPECT_LESSON_SAYS("overlap_pick", "since the box, x from " + g(edge(t1, -1)) + " to " + g(edge(t1, 1)) +
                                           ", straddles yellow's last column and cyan's first");
    EXPECT_LESSON_SAYS("overlap_pick", "In this variant a press at " + said(presses[1].x, presses[1].y) + " makes a box from x " +
                                           g(edge(t2, -1)) + " to " + g(edge(t2, 1)) + ", which misses yellow");
    EXPECT_LESSON_SAYS("overlap_pick", "a " + g(region) + " x " + g(region) + " box reaches half a pixel each way and so straddles the corner");
    EXPECT_LESSON_SAYS("overlap_pick", "even a " + g(region) + " x " + g(region) + " box reaches into the neighbouring");
    // pick-after-ortho: glOrtho first, then the pick matrix of the centre, which only scales.
    const std::vector<Call> &after = presses[2].calls;
    Call s3 = only(after, "glScale"), t3 = only(after, "glTranslate");
    ASSERT_FALSE(demo::callsNamed(after, "glOrtho").empty());
    Call o = demo::callsNamed(after, "glOrtho").back();   // the pick's, after reshape's
    auto at = [&](const Call &c) { return std::find_if(after.begin(), after.end(), [&](const Call &x) { return x.text == c.text; }); };
    EXPECT_LT(at(o), at(s3)) << "glOrtho comes before the pick matrix";
    EXPECT_EQ(t3.arg("x"), 0.0);
    EXPECT_EQ(t3.arg("y"), 0.0);
    const std::string r3 = g(w / s3.arg("x"));
    EXPECT_LESSON_SAYS("overlap_pick", "its translation is " + g(t3.arg("x")) + ", so it scales the scene by " + g(s3.arg("x")) +
                                           " about the scene's corner " + said(o.arg("left"), o.arg("bottom")) + " instead of blowing the " +
                                           r3 + " x " + r3 + " box up. The view volume's " + g(o.arg("left")) + " to " + g(o.arg("right")) +
                                           " then holds only the scene from " + g(o.arg("left")) + " to " + g(o.arg("right")) + " / " +
                                           g(s3.arg("x")) + " = " + g(o.arg("right") / s3.arg("x")) + " in x and in y");
    EXPECT_NE(presses[2].report.find("hits = 0"), std::string::npos) << presses[2].report;
    // small-buffer: the buffer's size, too small for the centre's records.
    Call b = only(presses[3].calls, "glSelectBuffer");
    EXPECT_NE(presses[3].report.find("hits = -1"), std::string::npos) << presses[3].report;
    EXPECT_LESSON_SAYS("overlap_pick", "**small-buffer**: make `BUFSIZE` " + g(b.arg("size")) + " instead of");
    EXPECT_LESSON_SAYS("overlap_pick", "Give a buffer of " + g(b.arg("size")) + " words instead of");
    EXPECT_LESSON_SAYS("overlap_pick", "fits in the " + g(b.arg("size")) + " words");
    const std::string hits = presses[3].report.substr(0, presses[3].report.find('\n'));
    EXPECT_CAPTION_SAYS(experimentCaption("overlap_pick", "small-buffer"),
                        "a selection buffer of " + g(b.arg("size")) + " words: the picture is the start's; a press at the centre reports " +
                            hits + " and no record");
}

// ---- The programs' own functions in this process -----------------------------------------

// One window for the in-process cases: single-buffered RGB with depth, and an accumulation
// buffer where the GL has one.
void ensureWindow()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
}

// Selection mode, as both picking programs enter it: the buffer, GL_SELECT, an empty name stack
// with one entry that the drawing replaces, and the projection matrix current.
void enterSelection(GLuint *buffer, GLsizei size, bool pushZero = true)
{
    glSelectBuffer(size, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    if (pushZero)
        glPushName(0);
    glMatrixMode(GL_PROJECTION);
}

// In selection mode: board_pick's view of its 100 x 100 window behind a 5 x 5 pick matrix at
// window point (x, y) (from the bottom-left), the projection pushed, the modelview current.
void boardPickView(double x, double y)
{
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, 100, 100};
    gluPickMatrix(x, y, 5.0, 5.0, viewport);
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
}

// Leaves the pick boardPickView set up: the projection popped, the hits.
GLint leaveBoardPick()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return glRenderMode(GL_RENDER);
}

// One of overlap_pick's rectangles as drawRects draws it: its colour, its corners and its z.
struct Rect {
    const char *name;
    demo::Rgb colour;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9, z = 0;
};

// The rectangles, yellow, cyan and magenta, read back from drawRects' vertices fed back with
// their colours under a projection that keeps scene units as window units (held in single
// precision: rounded to a thousandth of a unit).
std::vector<Rect> overlapRects()
{
    overlap::init();
    glViewport(0, 0, 200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 200.0, 0.0, 200.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> fb(4096);
    glFeedbackBuffer((GLsizei)fb.size(), GL_3D_COLOR, fb.data());
    glRenderMode(GL_FEEDBACK);
    overlap::drawRects(GL_RENDER);
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0);
    std::vector<Rect> rects = {{"yellow", {1, 1, 0}}, {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}};
    auto round = [](double v) { return std::round(v * 1000.0) / 1000; };
    for (GLint i = 0; i < n;) {
        if (fb[i] != (GLfloat)GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "only polygons";
            break;
        }
        int count = (int)fb[i + 1];
        for (int v = 0; v < count; v++) {
            const GLfloat *p = &fb[i + 2 + 7 * v];   // x, y, depth, then RGBA
            for (Rect &r : rects)
                if (demo::Rgb{(int)p[3], (int)p[4], (int)p[5]} == r.colour) {
                    r.x0 = std::min(r.x0, round(p[0])), r.x1 = std::max(r.x1, round(p[0]));
                    r.y0 = std::min(r.y0, round(p[1])), r.y1 = std::max(r.y1, round(p[1]));
                    r.z = round(10 - 20 * p[2]);   // depth 0 at z 10, 1 at z -10
                }
        }
        i += 2 + 7 * count;
    }
    return rects;
}

// A selection pass over overlap_pick's rectangles under its own projection (its reshape), drawn
// by its own drawRects in `mode`, into a buffer of `size` words; returns glRenderMode's count.
GLint selectRects(GLenum mode, GLuint *buffer, GLsizei size, bool pick = false, double region = 5.0,
                  int x = 0, int y = 0)
{
    overlap::init();
    overlap::reshape(200, 200);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    enterSelection(buffer, size);
    glLoadIdentity();
    if (pick)
        gluPickMatrix(x, viewport[3] - y, region, region, viewport);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    overlap::drawRects(mode);
    return glRenderMode(GL_RENDER);
}

TEST(OverlapPickLesson, HitRecordsHoldCountDepthsAndNamesAndDepthWordsPrintFromZeroToTwo)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    memset(buf, 0xff, sizeof buf);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64), 3);
    // Three records of four words each: count, z1, z2, the name.
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(buf[4 * r], 1u) << "record " << r;
        EXPECT_EQ(buf[4 * r + 1], buf[4 * r + 2]) << "record " << r;
        EXPECT_EQ(buf[4 * r + 3], (GLuint)r + 1) << "record " << r;
    }
    EXPECT_EQ(buf[12], 0xffffffffu) << "nothing past the third record";
    // Yellow at z = 0 under glOrtho(0, 8, 0, 8, -0.5, 2.5): window depth (0 + 0.5) / 3 = 1/6.
    double windowDepth = (0.0 - (-0.5)) / (2.5 - (-0.5));
    EXPECT_NEAR(buf[1] / 4294967295.0, windowDepth, 1e-6);
    EXPECT_EQ(buf[1], 715827840u);
    EXPECT_EQ(4294967295.0 / 6, 715827882.5);
    EXPECT_LT(buf[1], 715827882.5);
    EXPECT_EQ((GLuint)(float)buf[1], buf[1]) << "a depth held in single precision";
    EXPECT_LESSON_SAYS("overlap_pick", "a little under 1/6 x 4294967295 = 715827882.5");
    EXPECT_EQ(buf[5], 2147483648u);
    EXPECT_EQ(buf[9], 3579139584u);
    EXPECT_EQ(printedDepth(buf[1]), "0.333333");
    EXPECT_EQ(printedDepth(buf[5]), "1");
    EXPECT_EQ(printedDepth(buf[9]), "1.66667");
    EXPECT_EQ(std::pow(2.0, 31), 2147483648.0);
    EXPECT_LESSON_SAYS("overlap_pick", "window depth (0 - (-0.5)) / (2.5 - (-0.5)) = 1/6");
    EXPECT_LESSON_SAYS("overlap_pick", "The depth word Mesa writes for it is 715827840");
    EXPECT_LESSON_SAYS("overlap_pick", "715827840 / 2147483648 = 0.333333");
    EXPECT_LESSON_SAYS("overlap_pick", "cyan's 2147483648 prints 1 and magenta's 3579139584 prints 1.66667");
    EXPECT_LESSON_SAYS("overlap_pick", "2^31 = 2147483648");
    EXPECT_LESSON_SAYS("overlap_pick", "four words: the number of names (1 here), z1, z2 and the name");

    // The view volume as reshape leaves it: glOrtho's arguments back from the matrix, and where
    // the near and far planes lie; yellow's z from its own vertices.
    const double yellowZ = overlapRects()[0].z;
    overlap::reshape(200, 200);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    auto back = [](double scale, double shift, double ndc) { return (ndc - shift) / scale; };
    const double nearZ = back(m[10], m[14], -1), farZ = back(m[10], m[14], 1);
    EXPECT_LESSON_SAYS("overlap_pick", "Yellow lies at z = " + g(yellowZ) + ". `glOrtho(" + g(back(m[0], m[12], -1)) + ", " +
                                           g(back(m[0], m[12], 1)) + ", " + g(back(m[5], m[13], -1)) + ", " + g(back(m[5], m[13], 1)) +
                                           ", " + g(-nearZ) + ", " + g(-farZ) + ")` puts the near plane at z = " + g(nearZ) +
                                           " and the far plane at z = " + g(farZ));
    const int wordBits = 8 * (int)sizeof(GLuint), floatBits = std::numeric_limits<float>::digits;
    const GLuint farWord = UINT_MAX;   // the largest depth word, the far plane's
    // Every depth word Mesa wrote holds no more significant bits than a float.
    for (GLuint word : {buf[1], buf[5], buf[9]}) {
        GLuint bits = word;
        while (bits && !(bits & 1))
            bits >>= 1;
        EXPECT_LT(bits, 1u << floatBits) << word;
    }
    const double divisor = 2147483648.0;
    EXPECT_EQ(printedDepth(2147483648u), "1") << "the program's divisor";
    EXPECT_LESSON_SAYS("overlap_pick", "whose " + std::to_string(floatBits) + " bits cannot fill all " + std::to_string(wordBits) +
                                           " bits of the word. The program divides by 2^31 = " + fixed(divisor, 0) + ", not by " +
                                           std::to_string(farWord) + ", so the printed depths run from " + printedDepth(0) +
                                           " to " + printedDepth(farWord) + ": " + std::to_string(buf[1]) + " / " + fixed(divisor, 0) +
                                           " = " + printedDepth(buf[1]));
    const double exact = windowDepth * farWord;
    EXPECT_EQ(g((float)exact / divisor), printedDepth(buf[1]));
    EXPECT_NEAR(1 / windowDepth, 6, 1e-12);
    EXPECT_LESSON_SAYS("overlap_pick", "Mesa works the depth out in single precision, whose");
    EXPECT_LESSON_SAYS("overlap_pick", "The exact depth word depends on how the GL computes window depth: Mesa's single-precision "
                                       "arithmetic gives");
    EXPECT_LESSON_SAYS("overlap_pick", "arithmetic gives " + std::to_string(buf[1]) + " for 1/" + g(1 / windowDepth) + ", not the " +
                                           fixed(exact, 1) + " of exact arithmetic. Printed to six digits, both are " +
                                           g((float)exact / divisor));
}

// Drawn with no name changes (drawRects in render mode while GL selects), the three rectangles
// make one record whose depths span all three; a buffer too small for the records overflows.
TEST(OverlapPickLesson, OneRecordSpansEverythingHitSinceTheLastAndOverflowGivesMinusOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_RENDER, buf, 64), 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(printedDepth(buf[1]), "0.333333");
    EXPECT_EQ(printedDepth(buf[2]), "1.66667");
    EXPECT_EQ(buf[3], 0u);
    EXPECT_LESSON_SAYS("overlap_pick", "a single record with the name 0, z1 0.333333 and z2 1.66667");

    GLuint small[5];
    EXPECT_EQ(selectRects(GL_SELECT, small, 5), -1);
    EXPECT_LESSON_SAYS("overlap_pick", "a buffer of 5 words instead of 512, and glRenderMode(GL_RENDER) returns -1");

    // The press at the centre: the words its records take, and what a buffer too small returns.
    GLint records = selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 100);
    ASSERT_EQ(records, 3);
    size_t words = 0;
    for (GLint r = 0; r < records; r++)
        words += 3 + buf[words];
    EXPECT_EQ(words, 12u);
    GLint overflowed = selectRects(GL_SELECT, small, 5, true, 5.0, 100, 100);
    EXPECT_LT(overflowed, 0);
    EXPECT_LESSON_SAYS("overlap_pick", "Three records of four words need " + std::to_string(words) +
                                           " words. When the buffer overflows, `glRenderMode(GL_RENDER)` returns " +
                                           std::to_string(overflowed) + ", so a press at the centre reports " +
                                           std::to_string(overflowed) + " and no record");
}

// The questions' press left of yellow: window x 40 in scene units, and the one record it makes,
// which the small buffer holds as well.
TEST(OverlapPickLesson, APressLeftOfYellowFindsMagentaAloneWhateverTheBuffer)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    std::vector<Rect> rects = overlapRects();
    ASSERT_EQ(rects.size(), 3u);
    overlap::reshape(200, 200);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const double sceneX = ((40.0 / 200) * 2 - 1 - m[12]) / m[0];
    EXPECT_LT(sceneX, rects[0].x0);
    EXPECT_LT(sceneX, rects[1].x0);
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 40 is scene x " + g(sceneX) + ", left of yellow (from " + g(rects[0].x0) +
                                           ") and cyan (from " + g(rects[1].x0) + ")");
    GLuint buf[512], small[5];
    GLint hits = selectRects(GL_SELECT, buf, 512, true, 5.0, 40, 100);
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[3], 3u) << "magenta";
    ASSERT_EQ(selectRects(GL_SELECT, small, 5, true, 5.0, 40, 100), hits);
    EXPECT_TRUE(std::equal(small, small + 4, buf)) << "the same record";
    EXPECT_LESSON_SAYS("overlap_pick", "the report is the unchanged program's: hits = " + std::to_string(hits) + ", " + rects[buf[3] - 1].name);
}

// The y flip, worked with the program's drawing and projection: a press near the bottom picks
// yellow, the same y handed over unflipped would pick cyan.
TEST(OverlapPickLesson, FlippedYPicksYellowNearTheBottomUnflippedCyan)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    EXPECT_EQ(200 / 8, 25);
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 185), 1);
    EXPECT_EQ(buf[3], 1u);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 200 - 185), 1);   // window y 185
    EXPECT_EQ(buf[3], 2u);
    EXPECT_EQ((200 - 185) / 25.0, 0.6);
    EXPECT_EQ(185 / 25.0, 7.4);
    EXPECT_LESSON_SAYS("overlap_pick", "one scene unit is 25 pixels");
    EXPECT_LESSON_SAYS("overlap_pick", "window y is 200 - 100 = 100");
    EXPECT_LESSON_SAYS("overlap_pick", "A press at (100, 185), near the bottom, is at window y 200 - 185 = 15, scene y 0.6: yellow alone");
    EXPECT_LESSON_SAYS("overlap_pick", "Handed over unflipped, 185 would be scene y 7.4, and the pick would report cyan instead");
}

// The pick-1x1 experiment, worked with the program's drawing and projection: at (152, 100) a
// 5 x 5 region reaches yellow, a 1 x 1 region does not.
TEST(OverlapPickLesson, OnePixelRegionBesideYellowHitsOnlyCyan)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 152, 100), 2);
    EXPECT_EQ(buf[3], 1u);
    EXPECT_EQ(buf[7], 2u);
    GLuint unchanged[8];
    std::copy(buf, buf + 8, unchanged);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 1.0, 150, 100), 2);
    EXPECT_TRUE(std::equal(buf, buf + 8, unchanged)) << "a 1 x 1 region at (150, 100) reports what the 5 x 5 one does at (152, 100)";
    EXPECT_LESSON_SAYS("overlap_pick", "That is what the unchanged program prints for " + said(152, 100));
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 1.0, 152, 100), 1);
    EXPECT_EQ(buf[3], 2u);
    EXPECT_LESSON_SAYS("overlap_pick", "which misses yellow, so it reports cyan alone");
    EXPECT_LESSON_SAYS("overlap_pick", "x from 149.5 to 154.5");
    EXPECT_LESSON_SAYS("overlap_pick", "151.5 to 152.5");
}

// Records come in drawing order: the program's rectangles, drawn near to far, give their records
// near to far; the same rectangles drawn far to near, magenta first, give them far to near.
TEST(OverlapPickLesson, RecordsFollowTheDrawingOrderWhateverTheDepths)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    std::vector<Rect> rects = overlapRects();
    ASSERT_EQ(rects.size(), 3u);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(rects[r].z, -r) << rects[r].name;
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 100), 3);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(buf[4 * r + 3], (GLuint)r + 1) << "the unchanged order: " << rects[r].name;
    // Far to near, each with its own name, under the program's projection and pick matrix.
    overlap::init();
    overlap::reshape(200, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    enterSelection(buf, 64);
    glLoadIdentity();
    gluPickMatrix(100, viewport[3] - 100, 5.0, 5.0, viewport);
    overlap::viewVolume();
    glMatrixMode(GL_MODELVIEW);
    for (int r = 2; r >= 0; r--) {
        const Rect &q = rects[r];
        glLoadName((GLuint)r + 1);
        glBegin(GL_QUADS);
        glVertex3d(q.x0, q.y0, q.z);
        glVertex3d(q.x0, q.y1, q.z);
        glVertex3d(q.x1, q.y1, q.z);
        glVertex3d(q.x1, q.y0, q.z);
        glEnd();
    }
    ASSERT_EQ(glRenderMode(GL_RENDER), 3);
    EXPECT_EQ(buf[3], 3u) << "magenta's record first";
    EXPECT_EQ(buf[11], 1u) << "yellow's record last";
    EXPECT_GT(buf[1], buf[5]);
    EXPECT_GT(buf[5], buf[9]);
    EXPECT_LESSON_SAYS("overlap_pick", "Here that is also depth order, near to far: yellow (z " + fixed(rects[0].z, 0) + "), cyan (z " +
                                           fixed(rects[1].z, 0) + ") and magenta (z " + fixed(rects[2].z, 0) +
                                           ") are drawn in that order, so nothing this program prints tells the two orders apart");
    EXPECT_LESSON_SAYS("overlap_pick", "Drawing far to near would (the far-first experiment): with magenta drawn first and yellow last, each under its own name, "
                                       "the records come far to near too, magenta's (z1 " + printedDepth(buf[1]) + ") first and yellow's (z1 " +
                                       printedDepth(buf[9]) + ") last");
}

// The pick-after-ortho experiment, worked with the program's drawing and projection: the pick
// matrix of a press at the centre, applied to scene units, scales them by 40, so the view volume
// holds only the scene from 0 to 0.2, and each rectangle starts at 2 or more in x or in y.
TEST(OverlapPickLesson, PickMatrixAfterTheOrthoLeavesOnlyTheSceneCornerInView)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    std::vector<Rect> starts = overlapRects();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].x0, 2.0);
    EXPECT_EQ(starts[1].x0, 3.0);
    EXPECT_EQ(starts[2].y0, 2.0);
    const double scale = 200 / 5.0;   // the pick matrix of a press at the centre; no translation
    double lowest = 1e9;
    for (const Rect &st : starts) {
        SCOPED_TRACE(st.name);
        EXPECT_GE(std::max(st.x0, st.y0), 2.0);
        lowest = std::min(lowest, std::max(st.x0, st.y0) * scale);
    }
    EXPECT_EQ(lowest, 80.0);
    EXPECT_EQ(8 / scale, 0.2);
    EXPECT_LESSON_SAYS("overlap_pick", "holds only the scene from 0 to 8 / 40 = 0.2 in x and in y, where nothing lies");
    EXPECT_LESSON_SAYS("overlap_pick", "every rectangle starts at 2 or more in x or in y (yellow at x " + fixed(starts[0].x0, 0) +
                                           ", cyan at x " + fixed(starts[1].x0, 0) + ", magenta at y " + fixed(starts[2].y0, 0) +
                                           "), so each lands at " + fixed(lowest, 0) + " or more, far outside 0 to 8");

    // The variant's projection in selection mode: nothing of the rectangles is hit, while a
    // square inside the scene's 0 to 0.2 is, and one just beyond it is not.
    overlap::reshape(200, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto hits = [&](const std::function<void()> &draw) {
        GLuint buf[64];
        enterSelection(buf, 64);
        glLoadIdentity();
        overlap::viewVolume();
        gluPickMatrix(100, viewport[3] - 100, 5.0, 5.0, viewport);
        glMatrixMode(GL_MODELVIEW);
        draw();
        return glRenderMode(GL_RENDER);
    };
    EXPECT_EQ(hits([] { overlap::drawRects(GL_SELECT); }), 0);
    EXPECT_EQ(hits([] { glLoadName(4); glRectf(0.1f, 0.1f, 0.15f, 0.15f); }), 1);
    EXPECT_EQ(hits([] { glLoadName(4); glRectf(0.25f, 0.25f, 0.3f, 0.3f); }), 0);
}

// A pick of board_pick's squares under its own projection in a window W x 100, through a
// region of the given size: the squares it names, as (column, row) pairs.
std::vector<std::pair<int, int>> boardPick(int w, int x, int y, double region)
{
    board::init();
    board::reshape(w, 100);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint buf[512];
    enterSelection(buf, 512);
    glLoadIdentity();
    gluPickMatrix(x, viewport[3] - y, region, region, viewport);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    board::drawSquares(GL_SELECT);
    GLint hits = glRenderMode(GL_RENDER);
    std::vector<std::pair<int, int>> squares;
    GLuint *p = buf;
    for (GLint i = 0; i < hits; i++) {
        GLuint names = *p;
        EXPECT_EQ(names, 2u) << "every record holds a column and a row";
        squares.push_back({(int)p[3], (int)p[4]});
        p += 3 + names;
    }
    return squares;
}

struct BoardCase {
    int width, x, y;
    std::vector<std::pair<int, int>> five, one;   // squares hit by the 5 x 5 and the 1 x 1 region
};

// The pick-1x1 experiment: the press above the line between the bottom two rows shows it in
// both the 100- and the 104-pixel window (both 100 tall), while a press beside the line between
// the first two columns shows it only in the window width it was chosen for.
TEST(BoardPickLesson, OnePixelRegionAboveTheRowLineHoldsInBothWindowWidths)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    const std::pair<int, int> left{0, 1}, centre{1, 1}, below{1, 0};
    const BoardCase cases[] = {
        {100, 50, 65, {below, centre}, {centre}},   // the experiment in the Linux window
        {104, 50, 65, {below, centre}, {centre}},   // and in the Windows window
        {100, 35, 50, {left, centre}, {centre}},    // beside the column line: right for 100
        {104, 37, 50, {left, centre}, {centre}},    // and another x for 104
        {104, 35, 50, {left, centre}, {left, centre}},   // the first press in the wider window
        {100, 37, 50, {centre}, {centre}},               // the second in the narrower one
        {100, 32, 50, {left, centre}, {left}},   // the line right of the pointer: the same
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        EXPECT_EQ(boardPick(c.width, c.x, c.y, 5.0), c.five);
        EXPECT_EQ(boardPick(c.width, c.x, c.y, 1.0), c.one);
    }
    EXPECT_NEAR(100 / 3.0, 33.33, 0.005);
    EXPECT_NEAR(104 / 3.0, 34.67, 0.005);
    EXPECT_NEAR((100 - 65) - 100 / 3.0, 1.67, 0.005);
    EXPECT_NEAR(100 / 3.0 - 32, 1.33, 0.005);
    EXPECT_LESSON_SAYS("board_pick", "half a pixel to 2.5 pixels left or right of the pointer");
    board::reshape(104, 100);
    GLint wide[4];
    glGetIntegerv(GL_VIEWPORT, wide);
    EXPECT_LESSON_SAYS("board_pick", "because the window is still " + std::to_string(wide[3]) + " pixels tall: in a " +
                                         std::to_string(wide[2]) + " x " + std::to_string(wide[3]) + " window");
    EXPECT_LESSON_SAYS("board_pick", "In the 100-pixel window the line between the first two columns lies at x = 100 / 3 = 33.33");
    EXPECT_LESSON_SAYS("board_pick", "Press (50, 65), or run `./demos try board_pick pick-1x1 click 1 50 65`");
    EXPECT_LESSON_SAYS("board_pick", "GL's y runs up, so that is y = 100 - 65 = 35, 1.67 pixels above the line between the bottom two "
                                     "rows at 100 / 3 = 33.33");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "pick-1x1"),
                        "a press at " + said(50, 65) + ", " + fixed((100 - 65) - 100 / 3.0, 2) +
                            " pixels above the line below the centre square, steps the centre square alone");
    EXPECT_LESSON_SAYS("board_pick", "the centre square alone steps instead of it and the square below");
    EXPECT_LESSON_SAYS("board_pick", "to 104 / 3 = 34.67 in the wider window, so (35, 50) shows the effect only in the 100-pixel window and (37, 50) only in the 104-pixel one");
}

// A press at (50, 50) and the pick-1x1 variant's press at (50, 65), traced: the board the
// program draws, the entry it pushes, its window and view, and the pick regions' size and reach.
TEST(BoardPickLesson, TheTraceOfAPressGivesTheBoardTheViewAndTheRegion)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto traced = [](const std::string &experiment, int x, int y) {
        demo::Options o;
        if (!experiment.empty())
            o.executable = demo::experimentPath("board_pick", experiment);
        return demo::traceRun("board_pick", [&](App &app) {
            app.click(1, x, y);
            EXPECT_TRUE(app.waitOutput(wholeReport)) << experiment << ": no whole report; output: " << app.output();
        }, o);
    };
    const std::vector<Call> calls = traced("", 50, 50), variant = traced("pick-1x1", 50, 65);
    int columns = 0, rows = 0;
    for (const Call &c : demo::callsNamed(calls, "glRecti")) {
        columns = std::max(columns, (int)c.arg("x2"));
        rows = std::max(rows, (int)c.arg("y2"));
    }
    EXPECT_LESSON_SAYS("board_pick", "A " + std::to_string(columns) + " x " + std::to_string(rows) +
                                         " board; a left press picks the squares under the pointer");
    // The entry pushed right after glInitNames.
    auto init = std::find_if(calls.begin(), calls.end(), [](const Call &c) { return c.name == "glInitNames"; });
    ASSERT_NE(init, calls.end());
    ASSERT_NE(init + 1, calls.end());
    ASSERT_EQ((init + 1)->name, "glPushName");
    EXPECT_LESSON_SAYS("board_pick", "the " + g((init + 1)->arg("name")) + " that `pickSquares` pushed after `glInitNames`");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "no-push-name"), "no glPushName(" + g((init + 1)->arg("name")) + "):");
    EXPECT_LESSON_SAYS("board_pick", "The diagram follows the name calls of a real pick at " + said(50, 50) + ", read from a trace of the program");
    // The window and the view.
    ASSERT_FALSE(demo::callsNamed(calls, "glViewport").empty());
    ASSERT_FALSE(demo::callsNamed(calls, "glOrtho").empty());
    const Call vp = demo::callsNamed(calls, "glViewport").back(), o = demo::callsNamed(calls, "glOrtho").back();
    const double w = vp.arg("width"), h = vp.arg("height");
    EXPECT_EQ(o.arg("zNear"), -1.0);
    EXPECT_EQ(o.arg("zFar"), 1.0);
    // The regions: the size from the scale, the reach from where the clip range's edge lies.
    auto region = [&](const std::vector<Call> &c, int x) {
        std::vector<Call> sc, tr;
        for (const Call &k : c) {
            if (k.name.compare(0, 7, "glScale") == 0)
                sc.push_back(k);
            if (k.name.compare(0, 11, "glTranslate") == 0)
                tr.push_back(k);
        }
        EXPECT_EQ(sc.size(), 1u);
        EXPECT_EQ(tr.size(), 1u);
        if (sc.empty() || tr.empty())
            return std::make_pair(0.0, 0.0);
        const double edge = ((-1 - tr[0].arg("x")) / sc[0].arg("x") + 1) * w / 2;
        return std::make_pair(w / sc[0].arg("x"), x - edge);
    };
    const auto five = region(calls, 50), one = region(variant, 50);
    const std::string r5 = g(five.first), r1 = g(one.first);
    EXPECT_EQ(one.second, 0.5);
    EXPECT_LESSON_SAYS("board_pick", "The board fills the " + g(w) + " x " + g(h) + " window, so a square is about " +
                                         g(std::floor(w / columns)) + " pixels wide, and the pick box is " + r5 + " x " + r5 + " pixels");
    EXPECT_LESSON_SAYS("board_pick", "the [view volume](glossary.md#view-volume-and-clipping) stays " + g(o.arg("left")) + " to " +
                                         g(o.arg("right")) + "), so its lines lie at thirds of");
    EXPECT_EQ(o.arg("right") - o.arg("left"), columns);
    EXPECT_LESSON_SAYS("board_pick", "The " + r5 + " x " + r5 + " box at pointer x reaches " + g(five.second) +
                                         " pixels left and right of it, a " + r1 + " x " + r1 + " box half a pixel");
    EXPECT_LESSON_SAYS("board_pick", "The " + r5 + " x " + r5 + " box reaches across that line, the " + r1 + " x " + r1 + " box does not");
    EXPECT_LESSON_SAYS("board_pick", "both within " + g(five.second) + " pixels:");
}

// The gallery's variant pictures after their presses, as programs.txt makes them: pick-1x1's
// is the unchanged program's centre picture (so the page sets it beside the unchanged program
// pressed where it was, which differs), no-push-name's the start picture but for the bottom
// square of the last column.
TEST(BoardPickLesson, TheVariantsPicturesAfterTheirPresses)
{
    const std::string gallery = demo::sourceDir() + "/docs/gallery/board_pick-";
    auto pressOf = [](const std::string &experiment) {
        for (const demo::Experiment &e : demo::program("board_pick").experiments)
            if (e.name == experiment) {
                int button = 0, x = -1, y = -1;
                EXPECT_EQ(sscanf(e.actions.c_str(), "click %d %d %d", &button, &x, &y), 3) << e.actions;
                return said(x, y);
            }
        ADD_FAILURE() << "no experiment " << experiment;
        return std::string();
    };
    demo::Image start, centre, oneByOne, noPush;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    ASSERT_TRUE(centre.load(gallery + "centre.png"));
    ASSERT_TRUE(oneByOne.load(gallery + "try-pick-1x1.png"));
    ASSERT_TRUE(noPush.load(gallery + "try-no-push-name.png"));
    EXPECT_TRUE(demo::samePicture(oneByOne, centre, demo::kExact));
    const std::string at = pressOf("pick-1x1");
    // The page shows the pair that differs, the unchanged program pressed at the same place
    // (the diagram, drawn from a run of it), and the variant's picture, the centre one, alone.
    EXPECT_LESSON_SAYS("board_pick", "the variant steps the centre square alone, as its report says. The variant's gallery picture "
                                     "is the right half");
    EXPECT_NE(demo::lessonText("board_pick").find("src=\"diagrams/board_pick-pick-1x1.svg\" alt=\"two boards after the same press at " +
                                                  at + ":"),
              std::string::npos);
    // Only the bottom square of the last column differs from the start, in its blue.
    int changed = 0;
    for (int y = 0; y < start.height; y++)
        for (int x = 0; x < start.width; x++)
            if (!(start.at(x, y) == noPush.at(x, y))) {
                changed++;
                EXPECT_TRUE(x > 2 * start.width / 3 && y > 2 * start.height / 3) << "pixel " << said(x, y);
            }
    EXPECT_GT(changed, 0);
    EXPECT_LESSON_SAYS("board_pick", "right: the variant after the press at " + pressOf("no-push-name") + ", the bottom square of the last column stepped");
}

// The no-row-name experiment: a record that holds the column alone steps row 0 of it, since
// processHits keeps the row it starts from.
TEST(BoardPickLesson, ARecordWithTheColumnAloneStepsTheBottomSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    board::init();
    board::reshape(100, 100);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    GLuint buf[512];
    enterSelection(buf, 512);
    boardPickView(50, 50);   // the press in the centre that the lesson's command gives
    EXPECT_LESSON_SAYS("board_pick", "./demos try board_pick no-row-name click 1 50 50 # a press in the centre");
    glLoadName(1);
    glRecti(1, 1, 2, 2);   // the centre square, named by its column only
    GLint hits = leaveBoardPick();
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[1], 2147483648u);   // z = 0 under gluOrtho2D: window depth 1/2
    EXPECT_EQ(printedDepth(buf[1]), "1");
    EXPECT_LESSON_SAYS("board_pick", "(0 - (-1)) / (1 - (-1)) = 1/2, the [depth word](glossary.md#depth-word) 2147483648, printed as 1");
    // The view's near and far (as glOrtho's arguments), and the squares' z from the depth word.
    const double zNear = -(-1 - m[14]) / m[10], zFar = -(1 - m[14]) / m[10];
    const double z = std::round((2 * (buf[1] / 4294967295.0) - 1 - m[14]) / m[10] * 1e6) / 1e6;
    const double divisor = buf[1] / std::stod(printedDepth(buf[1]));
    EXPECT_LESSON_SAYS("board_pick", "view) sets near " + g(zNear) + " and far " + g(zFar) + ", and the squares lie at z = " + g(z) +
                                         ": window depth");
    EXPECT_LESSON_SAYS("board_pick", "printed as " + printedDepth(buf[1]) + " after the program's division by 2^" +
                                         g(std::log2(divisor)) + ".");
    board::processHits(hits, buf);
    EXPECT_EQ(board::board[1][0], 1);
    EXPECT_EQ(board::board[1][1], 0);
    EXPECT_LESSON_SAYS("board_pick", "the bottom square of the middle column steps, not the centre");
    int kept = -1;
    for (int j = 0; j < 3; j++)
        if (board::board[1][j] == 1)
            kept = j;
    EXPECT_LESSON_SAYS("board_pick", "`processHits` keeps the row it starts from, " + std::to_string(kept) + ".");

    // The unchanged drawing: a record of five words, the count 2, z1, z2, the column and the row.
    board::init();
    EXPECT_EQ(boardPick(100, 50, 50, 5.0), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_NEAR(100 / 3.0, 33, 0.5);
    EXPECT_LESSON_SAYS("board_pick", "its record is five words: the count 2, z1, z2, i and j");
    EXPECT_LESSON_SAYS("board_pick", "a square is about 33 pixels wide, and the pick box is 5 x 5 pixels");

    // Three presses on the top left square, each a record of its column and row, as the
    // presses animation ends: its blue state steps round and comes back.
    board::init();
    std::string steps = std::to_string(board::board[0][2]);
    for (int k = 0; k < 3; k++) {
        GLuint record[5] = {2, 2147483648u, 2147483648u, 0, 2};
        board::processHits(1, record);
        steps += (k < 2 ? ", " : " and back to ") + std::to_string(board::board[0][2]);
    }
    EXPECT_CAPTION_SAYS(animationCaption("board_pick", "presses"), "three times the top left square, whose blue steps " + steps);
}

// The frustum of jitter_persp's first pass as the program hands it to glFrustum, from a trace,
// in the 250 x 250 start window and in a 500 x 250 one.
TEST(JitterPerspLesson, EachPassShiftsTheFrustumByTheOffsetInNearPlaneUnits)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_persp", [](App &app) { app.resize(500, 250); });
    std::vector<std::pair<int, Call>> first;   // the viewport width, the first frustum after it
    std::vector<Call> startFrusta, accums;      // the frusta in the start window, the glAccum calls
    int width = 0, height = 0;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            width = (int)c.arg("width"), height = (int)c.arg("height");
        else if (c.name == "glFrustum" && (first.empty() || first.back().first != width))
            first.push_back({width, c});
        if (c.name == "glFrustum" && width == 250 && height == 250)
            startFrusta.push_back(c);
        if (c.name == "glAccum")
            accums.push_back(c);
    }
    // The start window's first redraw: pass k's frustum is moved by entry k.
    ASSERT_GE(startFrusta.size(), (size_t)JITTER_PASSES);
    for (int k = 0; k < JITTER_PASSES; k++) {
        const Call &f = startFrusta[k];
        double half = (f.arg("right") - f.arg("left")) / 2, halfY = (f.arg("top") - f.arg("bottom")) / 2;
        EXPECT_NEAR((f.arg("right") + f.arg("left")) / 2, -(j8[k][0] * 2 * half / 250), 1e-9) << "pass " << k;
        EXPECT_NEAR((f.arg("top") + f.arg("bottom")) / 2, -(j8[k][1] * 2 * halfY / 250), 1e-9) << "pass " << k;
    }
    EXPECT_LESSON_SAYS("jitter_persp", "entries 0 to " + std::to_string(JITTER_PASSES - 1) + ", in pixels; pass k uses entry k");
    {
        const Call &f = startFrusta[0];
        const double nearZ = f.arg("zNear"), halfY = (f.arg("top") - f.arg("bottom")) / 2;
        const double fov = std::round(2 * std::atan(halfY / nearZ) * 180 / M_PI * 1e4) / 1e4;
        EXPECT_LESSON_SAYS("jitter_persp", "vertical field of view of " + g(fov) + " degrees: at the near plane, " + g(nearZ) +
                                               " unit from the eye, it spans y (and, in the square " + std::to_string(250) + " x " +
                                               std::to_string(250) + " window, x) from " + fixed(-halfY, 7) + " to " + fixed(halfY, 7) +
                                               " (tan " + g(fov / 2) + " degrees)");
    }
    // Where the window has an accumulation buffer: each pass added at 1 / 8 of itself, then the
    // return at weight 1.
    GLint accumBits = 0;
    ensureWindow();
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
    if (accumBits > 0) {
        ASSERT_GE(accums.size(), (size_t)JITTER_PASSES + 1);
        for (int k = 0; k < JITTER_PASSES; k++)
            EXPECT_NE(accums[k].text.find("GL_ACCUM,"), std::string::npos) << accums[k].text;
        EXPECT_NE(accums[JITTER_PASSES].text.find("GL_RETURN"), std::string::npos) << accums[JITTER_PASSES].text;
        EXPECT_EQ(accums[JITTER_PASSES].arg("value"), 1.0);
        EXPECT_LESSON_SAYS("jitter_persp", "added with weight 1/" + g(1 / accums[0].arg("value")) + "; the return writes the sum");
    } else {
        EXPECT_TRUE(accums.empty()) << "glAccum without an accumulation buffer";
    }
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.front().first, 250);
    EXPECT_EQ(first.back().first, 500);
    for (const auto &[w, f] : first) {
        SCOPED_TRACE(w);
        double half = (f.arg("right") - f.arg("left")) / 2;
        double dx = (f.arg("right") + f.arg("left")) / 2, dy = (f.arg("top") + f.arg("bottom")) / 2;
        EXPECT_NEAR(half, 0.4663077 * w / 250, 1e-7);
        EXPECT_NEAR(dx, 0.0012490256, 1e-10);
        EXPECT_NEAR(dy, -0.0016239854, 1e-10);
        EXPECT_NEAR(dx, -(j8[0][0] * 2 * half / w), 1e-12);
    }
    EXPECT_NEAR(std::tan(25 * M_PI / 180), 0.4663077, 1e-7);
    EXPECT_NEAR(2 * std::tan(25 * M_PI / 180) / 250, 0.0037304613, 1e-10);
    EXPECT_EQ(fixed(j8[0][0], 6), "-0.334818");
    EXPECT_EQ(fixed(j8[0][1], 6), "0.435331");
    EXPECT_LESSON_SAYS("jitter_persp", "from -0.4663077 to 0.4663077 (tan 25 degrees)");
    EXPECT_LESSON_SAYS("jitter_persp", "0.9326153 / 250 = 0.0037304613 units");
    EXPECT_LESSON_SAYS("jitter_persp", "Entry 0 of the table is (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_persp", "dx = +0.0012490256 and dy = -0.0016239854");
    EXPECT_LESSON_SAYS("jitter_persp", "in a 500 x 250 window the shifts are the same");
    EXPECT_EQ(fixed(j8[0][1], 2), "0.44");
    EXPECT_LESSON_SAYS("jitter_persp", "the image moves a third of a pixel left and 0.44 of a pixel up");
    double sx = 0, sy = 0, largest = 0;
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        largest = std::max({largest, (double)std::fabs(j8[j][0]), (double)std::fabs(j8[j][1])});
    }
    EXPECT_LT(largest, 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_persp", "lie within half a pixel of the centre along each axis, and add up to zero (to five decimals)");
    // As distances some lie farther: entry 0 is the farthest.
    double farthest = 0;
    int at = -1;
    for (int j = 0; j < JITTER_PASSES; j++)
        if (std::hypot(j8[j][0], j8[j][1]) > farthest)
            farthest = std::hypot(j8[j][0], j8[j][1]), at = j;
    EXPECT_EQ(at, 0);
    EXPECT_GT(farthest, 0.5);
    EXPECT_LESSON_SAYS("jitter_persp", "entry 0 is " + fixed(farthest, 3) + " pixels from the centre");
    EXPECT_EQ(fixed(j8[0][0], 2), "-0.33");
    EXPECT_LESSON_SAYS("jitter_persp", "pass 0 alone, shifted by (" + fixed(j8[0][0], 2) + ", +" + fixed(j8[0][1], 2) + ") of a pixel");
}

// Where a point at eye depth z lands, in window x, under the current matrices.
double windowX(double x, double z)
{
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, 0.0, z, mv, pr, vp, &wx, &wy, &wz);
    return wx;
}

// The depth-of-field experiment: an eye offset of half an entry with focus 5 keeps the plane 5
// units away in place and moves a point 4 units away by that many pixels.
TEST(JitterPerspLesson, EyeOffsetKeepsTheFocusPlaneAndMovesNearerPoints)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    glViewport(0, 0, 250, 250);
    const int e = 2;   // the entry with the largest horizontal offset
    // The focus, the last argument the experiment's patch passes to accPerspective.
    const std::string patch = demo::readFile(demo::sourceDir() + "/experiments/jitter_persp/depth-of-field.patch");
    size_t plus = patch.find("\n+", patch.find("\n+++") + 4);
    ASSERT_NE(plus, std::string::npos);
    std::string added = patch.substr(plus + 2, patch.find('\n', plus + 2) - plus - 2);
    const double focus = std::stod(added.substr(added.rfind(',') + 1));
    const double nearer = 4.0;   // a point nearer than the focus, in scene units from the eye
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, focus);
    double focus0 = windowX(0.3, -focus), near0 = windowX(0.3, -nearer);
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.5 * j8[e][0], 0.5 * j8[e][1], focus);
    double focus1 = windowX(0.3, -focus), near1 = windowX(0.3, -nearer);
    const double kPixelRounding = 1e-4;   // the matrices are held in single precision
    EXPECT_NEAR(focus1 - focus0, 0.0, kPixelRounding);
    double pixel = 2 * std::tan(25 * M_PI / 180) / 250;
    double expected = 0.5 * j8[e][0] * (1.0 / focus - 1.0 / nearer) / pixel;
    EXPECT_NEAR(near1 - near0, expected, kPixelRounding);
    EXPECT_EQ(fixed(std::fabs(near1 - near0), 1), "3.1");
    EXPECT_EQ(fixed(j8[e][0], 6), "0.459462");
    EXPECT_LESSON_SAYS("jitter_persp", "for entry 2, 0.5 x " + fixed(j8[e][0], 6) + " = " + fixed(0.5 * j8[e][0], 2) +
                                           " scene units across");
    EXPECT_LESSON_SAYS("jitter_persp", "a point 4 units away moves by 3.1 pixels");
    EXPECT_LESSON_SAYS("jitter_persp", "with focus " + g(focus) + ": the plane " + g(focus) + " units away stays in place, and a point " +
                                           g(nearer) + " units away moves by " + fixed(std::fabs(near1 - near0), 1) + " pixels");
    EXPECT_LESSON_SAYS("jitter_persp", "the plane " + g(focus) + " units away stays sharp");
    EXPECT_CAPTION_SAYS(experimentCaption("jitter_persp", "depth-of-field"), "the eye jittered around a focus " + g(focus) + " units away");
}

// The one-pass experiment where the window has an accumulation buffer, traced: its single pass
// is added at weight 1 and returned at weight 1, which the buffer gives back unchanged (the
// experiments' pictures are compared in JitterTry).
TEST(JitterPerspLesson, TheOnePassVariantAddsItsPassAtWeightOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    demo::Options o;
    o.executable = demo::experimentPath("jitter_persp", "one-pass");
    std::vector<Call> calls = demo::traceRun("jitter_persp", [](App &) {}, o);
    std::vector<Call> accums = demo::callsNamed(calls, "glAccum"), frusta = demo::callsNamed(calls, "glFrustum");
    // The entry its one pass is moved by.
    ASSERT_FALSE(frusta.empty());
    const Call &f = frusta[0];
    int entry = -1;
    for (int k = 0; k < JITTER_PASSES; k++)
        if (std::fabs((f.arg("right") + f.arg("left")) / 2 + j8[k][0] * (f.arg("right") - f.arg("left")) / 250) < 1e-9)
            entry = k;
    EXPECT_EQ(entry, 0);
    if (bits == 0) {
        EXPECT_TRUE(accums.empty()) << "glAccum without an accumulation buffer";
        return;   // this GL keeps the sums in memory, and no buffer returns anything
    }
    ASSERT_GE(accums.size(), 2u);
    EXPECT_NE(accums[0].text.find("GL_ACCUM,"), std::string::npos) << accums[0].text;
    EXPECT_NE(accums[1].text.find("GL_RETURN"), std::string::npos) << accums[1].text << ": one pass, then the return";
    EXPECT_EQ(accums[0].arg("value"), 1.0);
    EXPECT_EQ(accums[1].arg("value"), 1.0);
    EXPECT_LESSON_SAYS("jitter_persp", "since that buffer returns a single pass at weight " + g(accums[0].arg("value")) + " unchanged");
    EXPECT_CAPTION_SAYS(experimentCaption("jitter_persp", "one-pass"),
                        "pass " + std::to_string(entry) + " alone, with weight " + g(accums[0].arg("value")) + ": the stairs are back");
}


// Front buffer pixels of the 250 x 250 window, bottom row first, RGB.
std::vector<unsigned char> readFront()
{
    std::vector<unsigned char> px(250 * 250 * 3);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 250, 250, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

double srgbEncode(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }
double srgbDecode(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// jitter_persp's own start in the test's window: its init, under the identity as in the
// program (init places the light), and its reshape at the start size.
void startJitterPersp()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    persp::reshape(250, 250);
}

// The returned picture against the true mean of its eight passes, each pass read back as the
// window shows it: the real accumulation buffer where the GL has one, and the sums in memory.
TEST(JitterPerspLesson, AccumulationReturnAgainstTheMeanOfTheEightPasses)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    std::vector<std::vector<unsigned char>> passes;
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
        displayObjects(-5.0);
        passes.push_back(readFront());
    }
    std::vector<double> mean(passes[0].size(), 0.0), linearMean(mean.size(), 0.0);
    for (const auto &p : passes)
        for (size_t i = 0; i < p.size(); i++) {
            mean[i] += p[i] / 8.0;
            linearMean[i] += srgbDecode(p[i] / 255.0) / 8.0;
        }
    // The largest difference from the mean, where it is, and the largest from the model that
    // decodes each pass from sRGB, sums in linear light and encodes the return.
    struct Worst { int levels = 0; size_t at = 0; int fromModel = 0; };
    auto compare = [&](const std::vector<unsigned char> &got) {
        Worst w;
        for (size_t i = 0; i < got.size(); i++) {
            int d = std::abs(got[i] - (int)std::lround(mean[i]));
            if (d > w.levels)
                w.levels = d, w.at = i / 3 * 3;
            int m = std::abs(got[i] - (int)std::lround(255 * srgbEncode(linearMean[i])));
            w.fromModel = std::max(w.fromModel, m);
        }
        return w;
    };

    setenv("DEMO_ACCUM", "memory", 1);
    persp::display();
    Worst memory = compare(readFront());
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(memory.levels, 1);
    EXPECT_LESSON_SAYS("jitter_persp", "The sums in memory match the mean within 1 level");

    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (version.find("Mesa 25.") != std::string::npos) {
        EXPECT_EQ(bits, 0) << version;
        EXPECT_LESSON_SAYS("jitter_persp", "On Mesa 25 the window gets no accumulation buffer at all");
    }
    if (bits == 0)
        return;   // the sums in memory are all this GL has, and they are checked above
    persp::display();
    std::vector<unsigned char> real = readFront();
    Worst buffer = compare(real);
    if (version.find("Mesa 22.3") != std::string::npos) {
        size_t p = buffer.at;
        int x = (int)(p / 3 % 250), y = 249 - (int)(p / 3 / 250);
        std::string got = demo::str(demo::Rgb{real[p], real[p + 1], real[p + 2]});
        std::string want = demo::str(demo::Rgb{(int)std::lround(mean[p]), (int)std::lround(mean[p + 1]),
                                         (int)std::lround(mean[p + 2])});
        EXPECT_LESSON_SAYS("jitter_persp", "On " + mesaRelease() + " it is the real accumulation buffer that is off by up to " +
                                               std::to_string(buffer.levels) + " levels");
        bool brighter = true;
        for (int k = 0; k < 3; k++)
            brighter = brighter && real[p + k] >= std::lround(mean[p + k]);
        EXPECT_TRUE(brighter) << "the worst pixel is brighter than the mean";
        EXPECT_LESSON_SAYS("jitter_persp", "why " + mesaRelease() + "'s accumulation buffer gives brighter edges");
        EXPECT_LESSON_SAYS("jitter_persp", "On Debian " + debianRelease() + " (" + mesaRelease() +
                                               ") the first uses the real accumulation buffer, and its edges are brighter");
        EXPECT_LESSON_SAYS("jitter_persp", "This is the picture `./demos run jitter_persp` gives on Debian " + debianRelease() + ";");
        EXPECT_LESSON_SAYS("jitter_persp", "To see the mean on " + mesaRelease() + ", keep the sums in memory");
        EXPECT_LESSON_SAYS("jitter_persp", "at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                               "), counted from the top left, it returns " + got + " where the mean of the eight passes is " + want);
        EXPECT_LE(buffer.fromModel, 1);
        EXPECT_LESSON_SAYS("jitter_persp", "Mesa treats the window's colours as [sRGB](glossary.md#srgb-and-linear-light)-encoded: it "
                                           "decodes each pass to linear light, sums there, and encodes the return; that model matches "
                                           "its return within 1 level over the whole picture");
        EXPECT_GT(buffer.levels, 20) << "Mesa 22.3's buffer was measured far off the mean";
    }
}

// The sums in memory: the return clamps the sum to 0..1, so a sum of twice white returns white
// and a negative one black.
TEST(JitterPerspLesson, TheReturnOfTheSumsInMemoryClampsToZeroToOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    glViewport(0, 0, 250, 250);
    setenv("DEMO_ACCUM", "memory", 1);
    auto returned = [](GLfloat weight) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accumClear();
        accum(GL_ACCUM, weight);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);   // the return must write over this
        accum(GL_RETURN, 1.0f);
        return readFront()[3 * (125 * 250 + 125)];
    };
    const int high = returned(2.0f), low = returned(-1.0f), half = returned(0.5f);
    unsetenv("DEMO_ACCUM");
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(high, topLevel());
    EXPECT_EQ(low, 0);
    EXPECT_NEAR(half, topLevel() / 2.0, 1.0) << "a sum inside the range is returned as it is";
    EXPECT_LESSON_SAYS("jitter_persp", "The return clamps the sum to " + g(low / (double)topLevel()) + ".." +
                                           g(high / (double)topLevel()) + " and draws it over the viewport with `glDrawPixels`");
}

// One pass against eight: the antialiased picture has several times the colours.
TEST(JitterPerspLesson, OnePassHasFarFewerColoursThanEight)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    auto distinct = [](const std::vector<unsigned char> &px) {
        std::vector<bool> seen(1 << 24);
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3) {
            int c = px[i] << 16 | px[i + 1] << 8 | px[i + 2];
            n += seen[c] ? 0 : 1;
            seen[c] = true;
        }
        return n;
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    perspPass(0);   // pass 0 alone, as the one-pass experiment draws it
    int one = distinct(readFront());
    setenv("DEMO_ACCUM", "memory", 1);   // the picture of the lesson and the gallery
    persp::display();
    unsetenv("DEMO_ACCUM");
    int eight = distinct(readFront());
    const char *const times[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    ASSERT_GT(one, 0);
    int ratio = eight / one;
    ASSERT_TRUE(ratio >= 3 && ratio <= 9) << "one pass " << one << ", eight " << eight;
    EXPECT_GT(eight, ratio * one) << "more than that many times, not exactly";
    EXPECT_LESSON_SAYS("jitter_persp", std::string("more than ") + times[ratio] + " times as many different colours as one pass");
    EXPECT_LESSON_SAYS("jitter_persp", "the mean of the eight shows " + withCommas(eight) + " different colours, pass 0 alone " +
                                           withCommas(one));
    // Debian 12's accumulation buffer, which the commands give there without --accum memory.
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits > 0 && std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") != std::string::npos) {
        persp::display();
        int buffer = distinct(readFront());
        EXPECT_NE(buffer, eight);
        EXPECT_LESSON_SAYS("jitter_persp", "On Debian " + debianRelease() + ", its accumulation buffer shows " + withCommas(buffer) +
                                               " colours instead");
    }
}

// jitter_ortho's projection and first translation as it hands them to GL, from a trace, in the
// start window and in a 500 x 250 one; and how far that moves the image in pixels.
TEST(JitterOrthoLesson, TranslationIsTheOffsetInSceneUnitsExactAlongTheShorterSide)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_ortho", [](App &app) { app.resize(500, 250); });
    struct Seen { double width = 0, height = 0, tx = NAN, ty = NAN, left = 0, right = 0; int pixels[2] = {0, 0}; };
    std::vector<Seen> sizes;
    bool pending = false;
    int viewport[2] = {0, 0};
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            viewport[0] = (int)c.arg("width"), viewport[1] = (int)c.arg("height");
        if (c.name == "glOrtho") {
            sizes.push_back({c.arg("right") - c.arg("left"), c.arg("top") - c.arg("bottom")});
            sizes.back().left = c.arg("left"), sizes.back().right = c.arg("right");
            sizes.back().pixels[0] = viewport[0], sizes.back().pixels[1] = viewport[1];
        }
        else if (c.name == "glClear")
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        else if (pending && c.name == "glTranslatef" && !sizes.empty() && std::isnan(sizes.back().tx)) {
            sizes.back().tx = c.arg("x");
            sizes.back().ty = c.arg("y");
            pending = false;
        }
    }
    ASSERT_GE(sizes.size(), 2u);
    const Seen &start = sizes.front(), &wide = sizes.back();
    EXPECT_NEAR(start.width, 4.5, 1e-12);
    EXPECT_NEAR(start.tx, -0.0060267239, 5e-10);
    EXPECT_NEAR(start.ty, 0.0078359582, 5e-10);
    EXPECT_NEAR(start.tx / (start.width / 250), j8[0][0], 1e-6);   // the table's fraction
    EXPECT_NEAR(wide.width, 9.0, 1e-12);
    EXPECT_NEAR(wide.height, 4.5, 1e-12);
    EXPECT_NEAR(wide.tx, -0.0030133619, 5e-10);
    EXPECT_EQ(fixed(start.tx, 7), "-0.0060267");
    EXPECT_EQ(fixed(start.ty, 7), "0.0078360");
    EXPECT_EQ(fixed(wide.tx, 7), "-0.0030134");
    EXPECT_EQ(fixed(j8[0][0] / 2, 6), "-0.167409");
    EXPECT_NEAR(wide.tx / (wide.width / 500), j8[0][0] / 2, 1e-6);   // half of it
    EXPECT_NEAR(wide.ty / (wide.height / 250), j8[0][1], 1e-6);      // all of it
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 / 250 = 0.018 units");
    EXPECT_LESSON_SAYS("jitter_ortho", "(-0.0060267, 0.0078360)");
    EXPECT_LESSON_SAYS("jitter_ortho", "9 units across 500 pixels, still 0.018 units a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 x -0.334818 / 500 = -0.0030134 units, which is -0.167409 of a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "half the table's -0.334818");
    EXPECT_LESSON_SAYS("jitter_ortho", "250 / 500");
    EXPECT_LESSON_SAYS("jitter_ortho", "entry 0, (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_ortho", "In a 500 x 250 window the view volume is x -4.5..4.5");
    // The start window and its square view; the factor, worked back from the wide window's
    // shift across, is the shorter side's extent.
    EXPECT_EQ(start.width, start.height);
    const double factor = wide.tx * wide.pixels[0] / j8[0][0];
    EXPECT_NEAR(factor, wide.height, 1e-5);
    const std::string f = g(std::round(factor * 1e5) / 1e5);
    EXPECT_LESSON_SAYS("jitter_ortho", "`reshape` fits the square " + g(start.left) + ".." + g(start.right) +
                                           " into the window: the shorter side spans exactly " + g(start.width) +
                                           " units, the longer side gets the extra room. In the " + std::to_string(start.pixels[0]) +
                                           " x " + std::to_string(start.pixels[1]) + " start window one pixel is " + g(start.width) +
                                           " / " + std::to_string(start.pixels[0]) + " = " + g(start.width / start.pixels[0]) + " units");
    EXPECT_LESSON_SAYS("jitter_ortho", "But the factor stays " + f + ", so the shift across is " + f + " x " + fixed(j8[0][0], 6) +
                                           " / " + std::to_string(wide.pixels[0]) + " = " + fixed(wide.tx, 7) + " units");
    EXPECT_LESSON_SAYS("jitter_ortho", "The factor " + f + " is the extent of the shorter side");
    EXPECT_LESSON_SAYS("jitter_ortho", "A fixed " + f + " is right only along the window's shorter side");
}

// The no-push-pop experiment, traced: no push or pop around the passes, and pass k translates by
// entry k, so the modelview of pass k holds the sum of the entries from the first to k.
TEST(JitterOrthoLesson, WithoutThePushAndPopEachPassTranslatesByItsEntryOnTopOfTheLast)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("jitter_ortho", "no-push-pop");
    // An expose, for a redraw after the first: one may come uninvited (a window just mapped,
    // a loaded machine), and the passes of every redraw must be told apart from its objects.
    std::vector<Call> calls = demo::traceRun("jitter_ortho", [](App &app) { app.expose(); }, o);
    // Each pass's own translation: the first after its clear (the objects' follow it); a push
    // between the two would keep the passes apart. The first redraw's passes are measured, the
    // pushes counted in every redraw's.
    std::vector<Call> translations;
    bool pending = false;
    int pushes = 0;
    for (const Call &c : calls) {
        if (c.name == "glClear")
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        else if (pending && c.name == "glPushMatrix")
            pushes++;
        else if (pending && c.name == "glTranslatef") {
            if (translations.size() < (size_t)JITTER_PASSES)
                translations.push_back(c);
            pending = false;
        }
    }
    ASSERT_EQ(translations.size(), (size_t)JITTER_PASSES);
    EXPECT_EQ(pushes, 0);
    int first = -1;
    for (int k = 0; k < JITTER_PASSES; k++) {
        EXPECT_NEAR(translations[k].arg("x"), 4.5 * j8[k][0] / 250, 1e-8) << "pass " << k;
        if (first < 0 && std::fabs(translations[k].arg("x") - 4.5 * j8[0][0] / 250) < 1e-8)
            first = k;
    }
    EXPECT_LESSON_SAYS("jitter_ortho", "pass k is moved by the sum of entries " + std::to_string(first) + " to k, not by entry k");
}

// The wide-jitter experiment: ten times the offsets, in the start window, in pixels.
TEST(JitterOrthoLesson, TenTimesTheJitterSpreadsTheCopiesPixelsApart)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double far = 0, apart = 0, across = 0;
    int apartPair[2] = {0, 0}, acrossPair[2] = {0, 0};   // the entries of each widest pair, lower first
    for (int j = 0; j < JITTER_PASSES; j++) {
        far = std::max(far, 10 * (double)std::hypot(j8[j][0], j8[j][1]));
        for (int k = j + 1; k < JITTER_PASSES; k++) {
            double d = 10 * (double)std::hypot(j8[j][0] - j8[k][0], j8[j][1] - j8[k][1]);
            double x = 10 * (double)std::fabs(j8[j][0] - j8[k][0]);
            if (d > apart)
                apart = d, apartPair[0] = j, apartPair[1] = k;
            if (x > across)
                across = x, acrossPair[0] = j, acrossPair[1] = k;
        }
    }
    EXPECT_EQ(fixed(45.0 / 4.5, 0), "10");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten times the table's offsets");
    EXPECT_LESSON_SAYS("jitter_ortho", "in the start window up to " + fixed(far, 2) +
                                           " pixels from the centre, and the two copies farthest apart " +
                                           fixed(apart, 2) + " pixels apart");
    EXPECT_LESSON_SAYS("jitter_ortho", " pixels apart (entries " + std::to_string(apartPair[0]) + " and " +
                                           std::to_string(apartPair[1]) + "); along x alone the widest spread is " +
                                           fixed(across, 1) + " pixels (entries " + std::to_string(acrossPair[0]) +
                                           " and " + std::to_string(acrossPair[1]) + ")");
}

// Without the push and pop of each pass, pass k is moved by the sum of entries 0 to k: sums
// that stay within half a pixel along each axis and come back to zero after the eighth.
TEST(JitterOrthoLesson, WithoutThePushAndPopEachPassMovesByARunningSumThatEndsAtZero)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double sx = 0, sy = 0, most[2] = {0, 0};
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        most[0] = std::max(most[0], std::fabs(sx));
        most[1] = std::max(most[1], std::fabs(sy));
    }
    EXPECT_LT(std::max(most[0], most[1]), 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_ortho", "up to " + fixed(most[0], 3) + " of a pixel across and " + fixed(most[1], 3) + " up");
}


// The passes of a program's first redraw in the test's window, each read back as the window
// shows it, and the running weighted sums after each, as the gallery's passes animation makes
// them (floats, each pass added at 1/8, returned clamped to the nearest level).
struct PassesAndSums {
    std::vector<std::vector<unsigned char>> alone, sums;
};

PassesAndSums passesAndSums(void (*drawPass)(int))
{
    PassesAndSums r;
    std::vector<float> sum(250 * 250 * 3, 0.0f);
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawPass(j);
        r.alone.push_back(readFront());
        std::vector<unsigned char> levels(sum.size());
        for (size_t i = 0; i < sum.size(); i++) {
            sum[i] += (1.0f / JITTER_PASSES) * (r.alone.back()[i] / 255.0f);
            levels[i] = (unsigned char)lrintf(std::min(1.0f, sum[i]) * 255.0f);
        }
        r.sums.push_back(levels);
    }
    return r;
}

double meanLevel(const std::vector<unsigned char> &px)
{
    double total = 0;
    for (unsigned char c : px)
        total += c;
    return total / (double)px.size();
}

// The pixels where two pictures differ in any channel.
int differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

std::string withCommas(int n)
{
    std::string digits = std::to_string(n), s;
    for (size_t k = 0; k < digits.size(); k++) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            s += ',';
        s += digits[k];
    }
    return s;
}

void perspPass(int j)
{
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
    displayObjects(-5.0);
}

void orthoPass(int j)
{
    glPushMatrix();
    glTranslatef((GLfloat)(4.5 * (double)j8[j][0] / 250.0), (GLfloat)(4.5 * (double)j8[j][1] / 250.0), 0.0);
    displayObjects(0.0);
    glPopMatrix();
}

void startJitterOrtho()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    ortho::reshape(250, 250);
}

struct JitterCase {
    const char *program;
    void (*start)();
    void (*pass)(int);
    void (*display)();
    std::vector<std::string> onDebian;    // what the lesson says follows "On Debian 12 (Mesa 22.3)"
    std::vector<std::string> onRelease;   // and what follows "On Mesa 22.3"
};

void PrintTo(const JitterCase &c, std::ostream *os) { *os << c.program; }

class JitterLesson : public ::testing::TestWithParam<JitterCase> {};

// The passes animation is the running weighted sum: it brightens from the mean level of pass 0
// at 1/8 to the full picture; the single passes are each about as bright as the mean. The last
// sum is what the program returns with its sums in memory; on a GL with an accumulation buffer
// the buffer's return differs from it in the pixels the lesson counts.
TEST_P(JitterLesson, PassesSumsAndTheTwoReturns)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const JitterCase &c = GetParam();
    c.start();
    PassesAndSums p = c.pass == nullptr ? PassesAndSums{} : passesAndSums(c.pass);
    ASSERT_EQ(p.sums.size(), (size_t)JITTER_PASSES);
    double first = meanLevel(p.sums.front()), last = meanLevel(p.sums.back());
    EXPECT_NEAR(first, meanLevel(p.alone.front()) / 8, 0.5);
    EXPECT_LESSON_SAYS(c.program, "from a mean level of about " + fixed(first, 0) + " after pass 0 to " +
                                      fixed(last, 0) + " after all eight");
    for (const auto &a : p.alone)
        EXPECT_NEAR(meanLevel(a), last, 1.0);
    EXPECT_LESSON_SAYS(c.program, "each pass alone has a mean level of about " + fixed(last, 0));
    // The gallery's animations and edge as programs.txt makes them, and their frames: the
    // running sums after each pass, the passes alone and then their mean.
    const std::string lastPass = std::to_string(JITTER_PASSES - 1);
    EXPECT_EQ(webpFrames(std::string(c.program) + "-passes.webp"), JITTER_PASSES);
    EXPECT_EQ(webpFrames(std::string(c.program) + "-alone.webp"), JITTER_PASSES + 1);
    EXPECT_LESSON_SAYS(c.program, "[the running weighted sum after passes 0 to " + lastPass + "]");
    EXPECT_LESSON_SAYS(c.program, "after passes 0, 1 ... " + lastPass);
    EXPECT_LESSON_SAYS(c.program, "added at 1/" + std::to_string(JITTER_PASSES) + ",");
    EXPECT_LESSON_SAYS(c.program, "of 0 to " + std::to_string(topLevel()) + ") from a mean level of about " + fixed(first, 0) +
                                      " after pass 0 to " + fixed(last, 0) + " after all eight");
    EXPECT_LESSON_SAYS(c.program, "[passes 0 to " + lastPass + " one by one, then their mean]");
    EXPECT_LESSON_SAYS(c.program, "shows: passes 0 to " + lastPass + " one by one, each by itself");
    const demo::Program &program = demo::program(c.program);
    ASSERT_FALSE(program.edges.empty());
    EXPECT_EQ(program.edges[0].plain, "pass1") << "the plain half of the edge is the first pass";
    EXPECT_LESSON_SAYS(c.program, "[an edge, magnified: the mean of the eight passes, and pass 0 alone]");
    EXPECT_LESSON_SAYS(c.program, "right: the same crop of pass 0 alone.");
    EXPECT_LESSON_SAYS(c.program, "with more than " + std::to_string(channelBits()) + " bits a channel");

    setenv("DEMO_ACCUM", "memory", 1);
    c.display();
    std::vector<unsigned char> memory = readFront();
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(differing(memory, p.sums.back()), 250 * 250 / 100) << "the sums in memory are the last running sum";
    // The passes animation's last frame against the picture the program returns: a level off
    // it, in the pixels where the float sums round the other way.
    int levelsOff = 0;
    for (size_t i = 0; i < memory.size(); i++)
        levelsOff = std::max(levelsOff, std::abs((int)memory[i] - (int)p.sums.back()[i]));
    EXPECT_EQ(levelsOff, 1);
    if (std::string(c.program) == "jitter_persp") {
        EXPECT_LESSON_SAYS(c.program, fixed(last, 0) + " after all eight, a level off the returned picture in " +
                                          std::to_string(differing(memory, p.sums.back())) + " pixels.");
    }
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (bits == 0 || version.find("Mesa 22.3") == std::string::npos) {
        EXPECT_LESSON_SAYS(c.program, "On Mesa 25 there is no accumulation buffer");
        return;   // the buffer's figures were measured on Mesa 22.3's
    }
    // The buffer's figures are llvmpipe's own: zink, on the same Mesa, returns a picture that
    // differs from the sums in memory but is not brighter at the edges.
    if (std::string((const char *)glGetString(GL_RENDERER)).rfind("llvmpipe", 0) != 0)
        return;
    c.display();
    int n = differing(readFront(), memory);
    EXPECT_GT(n, 1000);
    if (std::string(c.program) == "jitter_ortho") {   // the window's picture is the GL's own
        EXPECT_LESSON_SAYS(c.program, "As there, the picture that shows depends on your GL (see [Pictures](#pictures)).");
    } else {
        EXPECT_LESSON_SAYS(c.program, "Which of two pictures it shows depends on your GL: see [Pictures](#pictures).");
        EXPECT_LESSON_SAYS(c.program, "The picture `./demos run jitter_persp` gives depends on the GL. The gallery's pictures, and the "
                                      "first one here, are made with the sums in memory: the plain mean of the eight passes, the same "
                                      "on every GL.");
        EXPECT_LESSON_SAYS(c.program, "`accum` is `glAccum` where the window has an accumulation buffer, and the same sums in memory "
                                      "where it has none:");
        EXPECT_LESSON_SAYS(c.program, "On your GL, predict whether `./demos run jitter_persp` and `./demos run jitter_persp --accum "
                                      "memory` give the same picture.");
    }
    // The lesson shows the two side by side: the gallery's start picture and its buffer picture,
    // which differ in those pixels.
    demo::Image start, buffer;
    std::string gallery = demo::sourceDir() + "/docs/gallery/" + c.program;
    ASSERT_TRUE(start.load(gallery + "-start.png"));
    ASSERT_TRUE(buffer.load(gallery + "-buffer.png"));
    EXPECT_EQ(buffer.diff(start, 0), n);
    EXPECT_LESSON_SAYS(c.program, "right: " + mesaRelease() + "'s accumulation buffer, which `./demos run` uses on Debian " + debianRelease());
    // Brighter at the edges: where the two differ, the buffer's picture is mostly the brighter.
    std::vector<unsigned char> real = readFront();
    const int rounding = 2;   // levels the two returns may differ by either way
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < real.size(); i++) {
        brighter += real[i] > memory[i] + rounding;
        darker += real[i] + rounding < memory[i];
    }
    EXPECT_GT(brighter, 1000);
    EXPECT_EQ(darker, 0);
    EXPECT_CAPTION_SAYS(pictureCaption(c.program, "buffer"),
                        "at start with the accumulation buffer of Debian " + debianRelease() + " (" + mesaRelease() + ")");
    for (const std::string &tail : c.onDebian)
        EXPECT_LESSON_SAYS(c.program, "On Debian " + debianRelease() + " (" + mesaRelease() + ")" + tail);
    for (const std::string &tail : c.onRelease)
        EXPECT_LESSON_SAYS(c.program, "On " + mesaRelease() + tail);
    EXPECT_LESSON_SAYS(c.program, "differs from the sums in memory in " + withCommas(n) + " of its 62,500 pixels");
}

void perspDisplay() { persp::display(); }
void orthoDisplay() { ortho::display(); }

// jitter_ortho's passes: under the orthographic view a translation by 4.5 / 250 units moves the
// whole picture one pixel, whatever the depth, so a glTranslatef of the table's offsets turned
// into units is the jitter; without the push and pop each pass's translation adds to the last.
TEST(JitterOrthoRules, AWholePixelTranslationShiftsThePictureAndThePopKeepsPassesApart)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterOrtho();
    auto draw = [](GLfloat dx) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glTranslatef(dx, 0, 0);
        displayObjects(0.0);
        glPopMatrix();
        return readFront();
    };
    const std::vector<unsigned char> still = draw(0), moved = draw((GLfloat)(4.5 / 250.0));
    int same = 0, lit = 0;
    for (int y = 0; y < 250; y++)
        for (int x = 1; x < 250; x++) {
            const unsigned char *a = &moved[3 * (y * 250 + x)], *b = &still[3 * (y * 250 + x - 1)];
            same += std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
            lit += b[0] || b[1] || b[2];
        }
    EXPECT_GT(lit, 5000);
    EXPECT_GE(same, 249 * 250 - 250) << "one pixel to the right, near and far alike (the lighting a level or two "
                                        "otherwise, the solids having moved under the light)";
    // The passes without their push and pop: the translations add up.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double running = 0;
    for (int j = 0; j < JITTER_PASSES; j++) {
        glTranslatef((GLfloat)(4.5 * (double)j8[j][0] / 250.0), (GLfloat)(4.5 * (double)j8[j][1] / 250.0), 0.0);
        running += 4.5 * (double)j8[j][0] / 250.0;
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(m[12], running, 1e-6) << "after pass " << j;
    }
    glLoadIdentity();
    EXPECT_LESSON_SAYS("jitter_ortho", "So the jitter can be a plain `glTranslatef` on the modelview matrix, if the table's offsets in "
                                       "pixels are turned into scene units first.");
    EXPECT_LESSON_SAYS("jitter_ortho", "Without the `glPushMatrix`/`glPopMatrix` pair the translations add up from pass to pass (the "
                                       "no-push-pop experiment).");
}

// jitter_persp's diagram of the offsets: the eight glFrustum calls of a real redraw, read from
// its trace, give back the table's offsets in pixels: each pass's frustum is the unshifted
// one (fovy 50, aspect 1, near 1) moved by its entry's share of a pixel of the near plane.
TEST(JitterPerspRules, TheTracedFrustaGiveBackTheTablesOffsets)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.env = {"DEMO_ACCUM=memory"};
    std::vector<Call> frusta = demo::callsNamed(demo::traceRun("jitter_persp", [](App &app) { app.settled(); }, o), "glFrustum");
    ASSERT_GE(frusta.size(), (size_t)JITTER_PASSES);
    const double top = std::tan(25.0 * M_PI / 180), width = 2 * top;
    for (int j = 0; j < JITTER_PASSES; j++) {
        const Call &f = frusta[j];
        const double dx = -(f.arg("left") + top) * 250 / width, dy = -(f.arg("bottom") + top) * 250 / width;
        EXPECT_NEAR(dx, j8[j][0], 1e-4) << "pass " << j;
        EXPECT_NEAR(dy, j8[j][1], 1e-4) << "pass " << j;
        EXPECT_NEAR(f.arg("right") - f.arg("left"), width, 1e-6) << "the same size, only moved";
    }
    EXPECT_LESSON_SAYS("jitter_persp", "The diagram's offsets were worked back from the bounds given to the eight `glFrustum` calls of a "
                                       "real redraw, read from a trace (a log of every GL call the program made, recorded with "
                                       "apitrace), not copied from the table, and they agree with it: each pass's picture moves by its "
                                       "entry.");
}

INSTANTIATE_TEST_SUITE_P(Programs, JitterLesson, ::testing::Values(
    JitterCase{"jitter_persp", startJitterPersp, perspPass, perspDisplay,
               {" the window has a real accumulation buffer and `./demos run` uses it"}, {}},
    JitterCase{"jitter_ortho", startJitterOrtho, orthoPass, orthoDisplay,
               {" `./demos run` uses the real accumulation buffer"},
               {" the real buffer returns edges brighter than the plain mean"}}),
    [](const ::testing::TestParamInfo<JitterCase> &i) { return std::string(i.param.program); });

// board_pick's name calls, by its own drawSquares in selection mode over the whole board: nine
// records of two names each, column then row, at the depth word of z = 0; without the rows'
// pushes and pops one record a column; without the push after glInitNames every glLoadName an
// error that names nothing; pushes without pops piling up to 10 entries; and glRecti's squares.
TEST(BoardPickRules, TheNameCallsMakeTheRecords)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    auto select = [](bool pushZero, const std::function<void()> &draw) {
        glViewport(0, 0, 250, 250);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLuint buffer[512];
        enterSelection(buffer, 512, pushZero);
        gluOrtho2D(0.0, 3.0, 0.0, 3.0);
        glMatrixMode(GL_MODELVIEW);
        draw();
        GLint hits = glRenderMode(GL_RENDER);
        std::vector<std::vector<GLuint>> records;
        for (GLuint *p = buffer; hits-- > 0; p += 3 + p[0])
            records.push_back(std::vector<GLuint>(p, p + 3 + p[0]));
        return records;
    };
    const GLuint half = 2147483648u;   // window depth 1/2
    std::vector<std::vector<GLuint>> all = select(true, [] { board::drawSquares(GL_SELECT); });
    std::vector<std::vector<GLuint>> expected;
    for (GLuint i = 0; i < 3; i++)
        for (GLuint j = 0; j < 3; j++)
            expected.push_back({2, half, half, i, j});
    EXPECT_EQ(all, expected) << "a record for each square, closed by its glPopName";
    std::vector<std::vector<GLuint>> columns = select(true, [] {
        for (GLuint i = 0; i < 3; i++) {
            glLoadName(i);
            for (GLint j = 0; j < 3; j++)
                glRecti(i, j, i + 1, j + 1);
        }
    });
    EXPECT_EQ(columns, (std::vector<std::vector<GLuint>>{{1, half, half, 0}, {1, half, half, 1}, {1, half, half, 2}}));
    while (glGetError() != GL_NO_ERROR) {
    }
    GLenum loadError = GL_NO_ERROR;
    std::vector<std::vector<GLuint>> rows = select(false, [&] {
        glLoadName(0);
        loadError = glGetError();
        board::drawSquares(GL_SELECT);
        while (glGetError() != GL_NO_ERROR) {
        }
    });
    EXPECT_EQ(loadError, (GLenum)GL_INVALID_OPERATION) << "glLoadName on an empty stack";
    ASSERT_EQ(rows.size(), 9u);
    for (size_t k = 0; k < rows.size(); k++)
        EXPECT_EQ(rows[k], (std::vector<GLuint>{1, half, half, (GLuint)(k % 3)})) << "the row alone";
    GLint depth = 0, most = 0;
    select(true, [&] {
        for (GLuint i = 0; i < 3; i++) {
            glLoadName(i);
            for (GLuint j = 0; j < 3; j++)
                glPushName(j);
        }
        glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    });
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &most);
    EXPECT_EQ(depth, 10) << "the 0, then the nine rows";
    EXPECT_GE(most, 64);
    EXPECT_EQ(demo::readFile(demo::sourceDir() + "/selection/board_pick.cpp").find("glGetError"), std::string::npos);
    // glRecti(i, j, i + 1, j + 1): the unit square of column i and row j, in its colour.
    board::init();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    board::drawSquares(GL_RENDER);
    const std::vector<unsigned char> px = readFront();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const int x = i * 250 / 3 + 41, y = j * 250 / 3 + 41;   // GL's rows from the bottom
            EXPECT_NEAR(px[3 * (y * 250 + x)], 255 * i / 3.0, 1) << "square " << i << ", " << j;
            EXPECT_NEAR(px[3 * (y * 250 + x) + 1], 255 * j / 3.0, 1) << "square " << i << ", " << j;
        }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_LESSON_SAYS("board_pick", "Column i is set with `glLoadName(i)`, which replaces the top entry: at that moment the stack "
                                     "holds one entry, the 0 that `pickSquares` pushed after `glInitNames` (or the column before), "
                                     "since each row pushed above it has been popped again. Row j is pushed above it with "
                                     "`glPushName(j)` and popped after the square.");
    EXPECT_LESSON_SAYS("board_pick", "The `glPopName` after each square is a change of the name stack, so it closes the record of that "
                                     "square if the square was hit.");
    EXPECT_LESSON_SAYS("board_pick", "`gluOrtho2D` (an [orthographic](glossary.md#orthographic-and-perspective) view) sets near -1 and "
                                     "far 1, and the squares lie at z = 0: window depth (0 - (-1)) / (1 - (-1)) = 1/2, the "
                                     "[depth word](glossary.md#depth-word) 2147483648, printed as 1 after the program's division by "
                                     "2^31.");
    EXPECT_LESSON_SAYS("board_pick", "`glRecti(x1, y1, x2, y2)` draws a filled rectangle from corner (x1, y1) to the opposite corner "
                                     "(x2, y2), so `glRecti(i, j, i + 1, j + 1)` is the unit square of column i and row j.");
    EXPECT_LESSON_SAYS("board_pick", "Without the pops, the only name change inside a column is the next column's `glLoadName`, so one "
                                     "record covers every square of the column that was hit.");
    EXPECT_LESSON_SAYS("board_pick", "The name stack is then empty when `drawSquares` calls `glLoadName(i)`, and `glLoadName` on an "
                                     "empty stack is the error GL_INVALID_OPERATION: it names nothing.");
    EXPECT_LESSON_SAYS("board_pick", "`glLoadName` and `glPopName` need an entry on the stack: without the `glPushName(0)` after "
                                     "`glInitNames` every `glLoadName` is an error and names nothing (the no-push-name experiment).");
    EXPECT_LESSON_SAYS("board_pick", "GL reports the error only through `glGetError`, which this program does not call;");
    EXPECT_LESSON_SAYS("board_pick", "Each pick starts again from `glInitNames`, so here the stack would reach only 10 entries, well "
                                     "inside the 64 that GL allows at least.");
}

// board_pick without the glPushName(0): the first glLoadName finds the stack empty, which is
// an error, and names nothing; each record then holds the row alone, which processHits takes
// for the column. A press in the top square of the middle column steps the bottom-right one.
TEST(BoardPickLesson, WithoutThePushTheRecordHoldsTheRowAloneAndStepsAnotherSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    board::init();
    board::reshape(100, 100);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint buf[512];
    enterSelection(buf, 512, false);   // no glPushName(0), as the experiment leaves it out
    boardPickView(50, 100 - 16);
    board::drawSquares(GL_SELECT);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    GLint hits = leaveBoardPick();
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[3], 2u) << "the row of the square pressed";
    board::processHits(hits, buf);
    EXPECT_EQ(board::board[2][0], 1);
    EXPECT_EQ(board::board[1][2], 0);
    EXPECT_LESSON_SAYS("board_pick", "steps the bottom square of the last column (column 2, row 0) instead");
    int row = -1;
    for (int j = 0; j < 3; j++)
        if (board::board[2][j] == 1)
            row = j;
    EXPECT_LESSON_SAYS("board_pick", "which `processHits` takes for the column, with row " + std::to_string(row) + ":");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "no-push-name"),
                        "a press in the top square of the middle column names only its row, " + std::to_string(buf[3]) +
                            ", read as the column: the bottom square of the last column steps");

    // A push without its pop: each pick starts from glInitNames, so the stack reaches the 0 and
    // one row for each of the nine squares, inside the depth GL allows.
    GLint most = 0;
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &most);
    EXPECT_GE(most, 64);
    EXPECT_LESSON_SAYS("board_pick", "the stack would reach only " + std::to_string(1 + 3 * 3) +
                                         " entries, well inside the 64 that GL allows at least");
}

// The corner picture: after the press in the centre, the press at (33, 67) steps the bottom
// left four squares, so the centre square's blue has stepped twice; the gallery shows the same.
// Each square's colour is (column / 3, row / 3, state / 3).
TEST(BoardPickLesson, ThePressWhereFourSquaresMeetStepsTheBottomLeftFour)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "board_pick");
    demo::Image start = app.settled();
    app.click(1, 50, 50);
    demo::Image centre = app.waitChange(start);
    const demo::Rgb before = start.at(50, 50), after = centre.at(50, 50);
    EXPECT_EQ(after.r, after.b);
    EXPECT_EQ(after.g, after.b);
    EXPECT_LESSON_SAYS("board_pick", "After a press at " + said(50, 50) + ", inside the centre square, its blue steps from " +
                                         g(before.b / 255.0) + " to 1/" + g(std::round(255.0 / after.b)) + " and it turns grey");
    app.click(1, 33, 67);
    demo::Image corner = app.waitChange(centre);
    const int steps[3][3] = {{1, 1, 0}, {1, 2, 0}, {0, 0, 0}};   // [column][row]
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            SCOPED_TRACE("column " + std::to_string(i) + ", row " + std::to_string(j));
            int x = (int)((i + 0.5) * 100 / 3), y = 99 - (int)((j + 0.5) * 100 / 3);
            EXPECT_TRUE(demo::colourAt(corner, x, y, demo::Rgb{255 * i / 3, 255 * j / 3, 255 * steps[i][j] / 3}, 2));
        }
    demo::Image gallery;
    ASSERT_TRUE(gallery.load(demo::sourceDir() + "/docs/gallery/board_pick-corner.png"));
    EXPECT_TRUE(demo::samePicture(gallery, corner, demo::kExact));
    EXPECT_NEAR(100 / 3.0 - 33, 1 / 3.0, 0.005);
    EXPECT_LESSON_SAYS("board_pick", "the bottom left four squares have their blue stepped, the centre one twice");
    EXPECT_LESSON_SAYS("board_pick", "steps all four, the bottom left ones: window y is 100 - 67 = 33, a third of a pixel below the "
                                     "line between the bottom two rows at " + fixed(100 / 3.0, 2) +
                                     ", and x 33 a third of a pixel left of the line between the first two columns");
    demo::expectCleanEscape(app);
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

void PrintTo(const ColourIdCase &c, std::ostream *os) { *os << c.id; }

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

INSTANTIATE_TEST_SUITE_P(Presses, ColourIdPick, ::testing::Values(
    ColourIdCase{"overlapCentre", "overlap_pick", 100, 100, demo::Rgb{255, 255, 0}, 3, "",
                 "so a press at the centre gives yellow alone, where selection reports all three"},
    ColourIdCase{"overlapCyansFirstColumn", "overlap_pick", 150, 100, demo::Rgb{0, 255, 255}, 2, "",
                 "a press on cyan's first column, where selection reports yellow too (even with the pick-1x1 box), "
                 "gives cyan alone"},
    ColourIdCase{"boardCorner", "board_pick", 33, 67, demo::Rgb{255 * 1 / 3, 0, 0}, 4, "a press at ",
                 ", where selection steps four squares, would step only the bottom square of the middle column"}),
    [](const ::testing::TestParamInfo<ColourIdCase> &i) { return std::string(i.param.id); });

// The context each twin of these lessons asks for, as its trace records it: the version and the
// core profile that the sections' first sentence names ("with OpenGL 3.3 core").
TEST(TwinLessons, EachTwinAsksForTheCoreContextItsSectionNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    static const std::regex versionRe(R"(GLX_CONTEXT_MAJOR_VERSION_ARB, (\d+), GLX_CONTEXT_MINOR_VERSION_ARB, (\d+))");
    for (const char *name : {"overlap_pick", "board_pick", "jitter_persp", "jitter_ortho"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.twin.empty()) << name << " has no twin line in programs.txt";
        demo::Options o;
        o.executable = demo::programPath(p.twin);
        std::vector<Call> made = demo::callsNamed(demo::traceRun(name, [](App &) {}, o), "glXCreateContextAttribsARB");
        ASSERT_EQ(made.size(), 1u) << p.twin << " makes one context with its attributes";
        std::smatch m;
        ASSERT_TRUE(std::regex_search(made[0].text, m, versionRe)) << made[0].text;
        EXPECT_NE(made[0].text.find("GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB"), std::string::npos)
            << made[0].text;
        EXPECT_LESSON_SAYS(name, "with OpenGL " + m[1].str() + "." + m[2].str() + " core");
    }
}

// The presses animation is at the window's own size, where the pictures are magnified.
TEST(BoardPickLesson, ThePressesAnimationIsAtTheWindowsOwnSize)
{
    const demo::Program &p = demo::program("board_pick");
    std::string webp = demo::readFile(demo::sourceDir() + "/docs/gallery/board_pick-presses.webp");
    ASSERT_GE(webp.size(), 30u);
    ASSERT_EQ(webp.substr(12, 4), "VP8X") << "an animated WebP starts with its canvas size";
    auto u24 = [&](size_t at) { return 1 + ((unsigned char)webp[at] | (unsigned char)webp[at + 1] << 8 | (unsigned char)webp[at + 2] << 16); };
    EXPECT_EQ(u24(24), p.width);
    EXPECT_EQ(u24(27), p.height);
    EXPECT_GT(p.magnify, 1);
    EXPECT_LESSON_SAYS("board_pick", "shown " + std::to_string(p.magnify) + " times as large");
    EXPECT_LESSON_SAYS("board_pick", "The presses animation at the end of this section is shown at its own size, " +
                                         std::to_string(p.width) + " x " + std::to_string(p.height));
}

// The no-push-name experiment's error: the driver that ./demos shows a press with (demo_shot)
// starts the program with MESA_DEBUG=1, and Mesa names the error; run without that setting,
// Mesa says nothing, though the report is the same.
TEST(BoardPickLesson, MesaNamesTheErrorOnlyWithMesaDebugSet)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // As Mesa 22.3 writes it, and as the page quotes it; Mesa 25 writes "Mesa: error: " first.
    const std::string error = std::string(demo::kMesaUserError) + "GL_INVALID_OPERATION in glLoadName";
    const std::string error25 = demo::kMesa25Error + error.substr(strlen(demo::kMesaUserError));
    EXPECT_LESSON_SAYS("board_pick", "Mesa 25 writes `" + std::string(demo::kMesa25Error, strlen(demo::kMesa25Error) - 1) + "` in place of `" +
                                      std::string(demo::kMesaUserError, strlen(demo::kMesaUserError) - 1) + "`");
    for (bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "run by itself" : "as demo_shot runs it");
        demo::Options o;
        o.executable = demo::experimentPath("board_pick", "no-push-name");
        if (bare)
            o.launcher = {"env", "-u", "MESA_DEBUG"};
        START(app, "board_pick", o);
        app.click(1, 50, 16);
        ASSERT_TRUE(app.waitOutput([](const std::string &out) { return out.find("names are 2") != std::string::npos; }))
            << "output: " << app.output();
        if (bare) {
            demo::expectCleanEscape(app);
        } else {
            EXPECT_TRUE(app.errors().find(error) != std::string::npos || app.errors().find(error25) != std::string::npos)
                << "standard error: " << app.errors();
        }
    }
    EXPECT_LESSON_SAYS("board_pick", "The command above also writes `" + error + "` to standard error (Mesa 25 writes `Mesa: error:` "
                                     "in place of `Mesa: User error:`): `./demos` shows a press through its screenshot tool, which "
                                     "starts the program with `MESA_DEBUG=1`, and with that setting Mesa names every GL error.");
    EXPECT_LESSON_SAYS("board_pick", "Mesa prints it only with `MESA_DEBUG` set, as `./demos` sets it for a press.");
    EXPECT_LESSON_SAYS("board_pick", "which starts the program with `MESA_DEBUG=1`");
    EXPECT_LESSON_SAYS("board_pick", "the program gets no such setting, and Mesa says nothing of the error unless `MESA_DEBUG` is set");
}

// The second question: a press at (66, 33) lies near both lines between squares.
TEST(BoardPickLesson, APressNearBothLinesIsWithinTheBoxOfEach)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double line = 2 * 100 / 3.0;
    EXPECT_EQ(fixed(line, 2), "66.67");
    EXPECT_LT(line - 66, 2.5);
    EXPECT_LT(100 - 33 - line, 2.5);
    EXPECT_LESSON_SAYS("board_pick", "Window x 66 is " + fixed(line - 66, 2) + " pixels left of the column line at " +
                                         fixed(line, 2) + ", and window y 100 - 33 = 67 is " + fixed(100 - 33 - line, 2) +
                                         " above the row line at " + fixed(line, 2));
}


// The no-push-pop experiment, run: its picture differs from the unchanged program's in a few
// pixels at the edges, and an expose draws it again unchanged (it does not drift).
TEST(JitterOrthoLesson, WithoutThePushAndPopThePictureDiffersSlightlyAndDoesNotDrift)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options memory;
    memory.env = {"DEMO_ACCUM=memory"};
    demo::Image unchanged;
    {
        START(app, "jitter_ortho", memory);
        unchanged = app.settled();
    }
    demo::Options o = memory;
    o.executable = demo::experimentPath("jitter_ortho", "no-push-pop");
    START(app, "jitter_ortho", o);
    demo::Image first = app.settled();
    int differ = first.diff(unchanged, 0), far = first.diff(unchanged, 20), most = 0;
    for (int y = 0; y < first.height; y++)
        for (int x = 0; x < first.width; x++)
            most = std::max(most, demo::channelDifference(first.at(x, y), unchanged.at(x, y)));
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, first.width * first.height / 10) << "a tenth of the picture at most";
    std::string measured = withCommas(differ) + " of its 62,500 pixels (" +
                           fixed(100.0 * differ / (first.width * first.height), 0) + " %), " + withCommas(far) +
                           " of them by more than 20 levels, by at most " + std::to_string(most);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from the unchanged one in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from it in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "soft edges too, " + withCommas(differ) + " pixels shaded differently");
    // Each expose first fills the window, so the redraw that follows shows as a change. The
    // matrix comes back to where it began but for float rounding: the redraws may differ from
    // the first in a pixel or two, never by a drift of the picture.
    const demo::Rgb fill{1, 2, 3};   // a colour jitter_ortho never draws
    int last = -1;
    for (int i = 0; i < 10; i++) {
        app.fill(fill, true);
        demo::Image again = app.waitPicture([&](const demo::Image &img) { return img.count([&](demo::Rgb p) { return p == fill; }) == 0; },
                                            "a redraw over the filled window");
        last = again.diff(first, 0);
        EXPECT_LE(last, 5) << "expose " << i + 1;
        if (i == 0) {
            EXPECT_EQ(last, 0) << "the first expose draws the same picture";
        }
    }
    EXPECT_LESSON_SAYS("jitter_ortho", "the expose draws the same picture again");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten exposes later the picture differs from its first in " + std::to_string(last) +
                                           (last == 1 ? " pixel" : " pixels"));
}

// In a 500 x 250 window only the shift across is halved: the centre of the wide picture differs
// from the start picture at edges, its steps across sharpen more than its steps up, and a
// horizontal edge, which the shift across slides along itself, is smoothed as before.
TEST(JitterOrthoLesson, TheWideWindowHalvesTheShiftAcrossSoSteepEdgesAreSmoothedLess)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::string gallery = demo::sourceDir() + "/docs/gallery/jitter_ortho-";
    demo::Image start, wide;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    ASSERT_TRUE(wide.load(gallery + "wide.png"));
    ASSERT_EQ(wide.width, 2 * start.width);
    ASSERT_EQ(wide.height, start.height);
    const int side = (wide.width - start.width) / 2;
    EXPECT_EQ(wide.crop(0, 0, side, wide.height).count([](demo::Rgb p) { return p != demo::Rgb{0, 0, 0}; }), 0);
    demo::Image centre = wide.crop(side, 0, start.width, start.height);
    int differ = centre.diff(start, 0), far = centre.diff(start, 20);
    EXPECT_GT(differ, 1000);
    auto sum = [](const demo::Image &img, int x, int y) { demo::Rgb p = img.at(x, y); return p.r + p.g + p.b; };
    // Edges of the start picture that run exactly level or exactly upright, and how many of
    // their pixels the wide picture changes.
    int level = 0, levelChanged = 0, upright = 0, uprightChanged = 0;
    for (int y = 1; y + 1 < start.height; y++)
        for (int x = 1; x + 1 < start.width; x++) {
            int gx = sum(start, x + 1, y) - sum(start, x - 1, y), gy = sum(start, x, y + 1) - sum(start, x, y - 1);
            bool changed = centre.at(x, y) != start.at(x, y);
            if (gx == 0 && std::abs(gy) >= 60)
                level++, levelChanged += changed;
            if (gy == 0 && std::abs(gx) >= 60)
                upright++, uprightChanged += changed;
        }
    ASSERT_GT(level, 100);
    ASSERT_GT(upright, 100);
    EXPECT_LT(levelChanged * 50, level) << levelChanged << " of " << level << " level edge pixels changed";
    EXPECT_GT(uprightChanged * 10, upright) << uprightChanged << " of " << upright << " upright edge pixels changed";
    // Less smoothing is sharper steps: the squared steps between neighbours grow, across more.
    auto steps = [](const demo::Image &img, int dx, int dy) {
        double total = 0;
        for (int y = 0; y + dy < img.height; y++)
            for (int x = 0; x + dx < img.width; x++)
                for (int c = 0; c < 3; c++) {
                    double d = img.at(x + dx, y + dy)[c] - img.at(x, y)[c];
                    total += d * d;
                }
        return total;
    };
    double across = steps(centre, 1, 0) / steps(start, 1, 0), up = steps(centre, 0, 1) / steps(start, 0, 1);
    EXPECT_GT(across, 1.05);
    EXPECT_GT(across, up);
    std::string measured = "the centre differs from the start picture in " + withCommas(differ) + " pixels";
    EXPECT_LESSON_SAYS("jitter_ortho", measured + ", " + withCommas(far) + " of them by more than 20 [levels]");
    EXPECT_LESSON_SAYS("jitter_ortho", "[levels](glossary.md#level) (of 0 to " + std::to_string(topLevel()) + ")");
    EXPECT_LESSON_SAYS("jitter_ortho", "In a " + std::to_string(wide.width) + " x " + std::to_string(wide.height) +
                                           " window the scene is undistorted and centred");
    std::string caption = pictureCaption("jitter_ortho", "wide");
    EXPECT_CAPTION_SAYS(caption, measured);
    EXPECT_NE(caption.find("the steep edges less smooth"), std::string::npos) << "programs.txt: " << caption;
    EXPECT_LESSON_SAYS("jitter_ortho", "its steep edges are a little less smooth than in the start picture");
    EXPECT_LESSON_SAYS("jitter_ortho", "A horizontal edge, which the shift across only slides along itself, is smoothed as before");
}

// The experiments' commands in the lessons add --accum memory, and so give the pictures shown
// on every GL. Without it Debian 12's accumulation buffer gives another picture, except for a
// single pass at weight 1, which it returns unchanged.
struct TryCase {
    const char *program, *experiment;
    std::string phrase;   // before the count of pixels that differ; empty: the same picture
};

void PrintTo(const TryCase &c, std::ostream *os) { *os << c.program << "-" << c.experiment; }

class JitterTry : public ::testing::TestWithParam<TryCase> {};

TEST_P(JitterTry, WithTheSumsInMemoryTheVariantGivesThePictureShown)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const TryCase &c = GetParam();
    demo::Image shown;
    ASSERT_TRUE(shown.load(demo::sourceDir() + "/docs/gallery/" + c.program + "-try-" + c.experiment + ".png"));
    demo::Options o;
    o.executable = demo::experimentPath(c.program, c.experiment);
    o.env = {"DEMO_ACCUM=memory"};
    {
        START(app, c.program, o);
        EXPECT_TRUE(demo::samePicture(app.settled(), shown, demo::kExact));
    }
    EXPECT_LESSON_SAYS(c.program, std::string("./demos try ") + c.program + " " + c.experiment + " --accum memory");
    EXPECT_LESSON_SAYS(c.program, "The commands here add `--accum memory`, so that on every GL they give the pictures shown.");
    ensureWindow();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits == 0 || std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") == std::string::npos)
        return;   // the sums in memory are all this GL has, checked above
    o.env.clear();
    START(app, c.program, o);
    int n = app.settled().diff(shown, 0);
    if (c.phrase.empty()) {
        EXPECT_EQ(n, 0);
    } else {
        EXPECT_GT(n, 0);
        std::string phrase = c.phrase;
        if (phrase.find("{debian}") != std::string::npos)
            phrase.replace(phrase.find("{debian}"), 8, debianRelease());
        EXPECT_LESSON_SAYS(c.program, phrase + withCommas(n));
    }
}

INSTANTIATE_TEST_SUITE_P(Experiments, JitterTry, ::testing::Values(
    TryCase{"jitter_persp", "one-pass", ""},
    TryCase{"jitter_persp", "depth-of-field", "on Debian {debian} depth-of-field differs from its picture here in "},
    TryCase{"jitter_ortho", "wide-jitter", "on Debian {debian} wide-jitter differs from its picture here in "},
    TryCase{"jitter_ortho", "no-push-pop", "and no-push-pop in "}),
    [](const ::testing::TestParamInfo<TryCase> &i) {
        std::string n = std::string(i.param.program) + "_" + i.param.experiment;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });


// A pointer position is a pixel corner: pixel (150, 100) is cyan and the one left of it yellow,
// so the 1 x 1 box at (150, 100), which straddles them, reports both (the pick-1x1 report).
TEST(OverlapPickLesson, ThePixelAtTheCornerIsCyanAndTheOneLeftOfItYellow)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "overlap_pick");
    demo::Image img = app.settled();
    EXPECT_TRUE(demo::colourAt(img, 150, 100, demo::Rgb{0, 255, 255}));
    EXPECT_TRUE(demo::colourAt(img, 149, 100, demo::Rgb{255, 255, 0}));
    EXPECT_LESSON_SAYS("overlap_pick", "Pixel (150, 100) is cyan, the first column right of yellow, whose last column is 149");
    EXPECT_LESSON_SAYS("overlap_pick", "a 1 x 1 box at (150, 100) spans window x 149.5 to 150.5 and still catches yellow");
    EXPECT_LESSON_SAYS("overlap_pick", "though pixel " + said(150, 100) + " itself is cyan");
    demo::expectCleanEscape(app);
}

// Selection draws nothing: each overlap_pick experiment's picture, after its press, is the start
// picture, as the lesson says before showing their reports instead.
TEST(OverlapPickLesson, EveryExperimentsPictureIsTheStartPicture)
{
    std::string gallery = demo::sourceDir() + "/docs/gallery/overlap_pick-";
    demo::Image start;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    for (const demo::Experiment &e : demo::program("overlap_pick").experiments) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(e.actions.find("click 1 "), std::string::npos) << "the picture is taken after a press";
        demo::Image img;
        ASSERT_TRUE(img.load(gallery + "try-" + e.name + ".png"));
        EXPECT_TRUE(demo::samePicture(img, start, demo::kExact));
    }
    EXPECT_LESSON_SAYS("overlap_pick", "Selection draws nothing, so the picture of each of these variants is the start picture");
}

// ---- overlap_pick's rules, each shown with the program's own functions in this process

// The y flip, the pick box and the records: the picture counts rows from the bottom (yellow at
// row 15, cyan at row 185); a selection pass leaves the window as it was and answers with the
// named rectangles under the pointer; the pick matrix is a scale and a translation that glOrtho
// is multiplied on after, so a scene point goes through glOrtho and then the pick matrix; in the
// other order the scene is scaled and nothing is found at the centre; pickRects gives the old
// projection back.
TEST(OverlapPickRules, TheFlipThePickMatrixAndTheOrderOfTheMatrices)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    if (std::string why = demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
        !why.empty())
        GTEST_SKIP() << why;   // when a record is written, and the pixels, are what this GL does
    overlap::init();
    overlap::reshape(200, 200);
    overlap::display();
    auto at = [](int x, int glY) {
        unsigned char p[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, glY, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return demo::Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(100, 15), (demo::Rgb{255, 255, 0})) << "GL's row 15 from the bottom: yellow";
    EXPECT_EQ(at(100, 185), (demo::Rgb{0, 255, 255})) << "row 185: cyan";
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 185), 1) << "GLUT's y 185 flipped: row 15";
    EXPECT_EQ(buf[3], 1u) << "yellow alone";
    // Selection leaves the window as it is and answers with the names under the pointer.
    const demo::Rgb before = at(100, 100);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 100), 3);
    EXPECT_EQ(at(100, 100), before) << "nothing of the second drawing reaches the window";
    EXPECT_EQ((std::vector<GLuint>{buf[3], buf[7], buf[11]}), (std::vector<GLuint>{1, 2, 3}));
    EXPECT_TRUE(buf[1] < buf[5] && buf[5] < buf[9]) << "at three depths";
    // gluPickMatrix: a scale and a translation; glOrtho multiplied on after it.
    GLint viewport[4] = {0, 0, 200, 200};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix(152, 100, 5, 5, viewport);
    GLdouble pick[16], ortho[16], both[16];
    glGetDoublev(GL_PROJECTION_MATRIX, pick);
    EXPECT_NEAR(pick[0], 40, 1e-5);
    EXPECT_NEAR(pick[5], 40, 1e-5);
    EXPECT_NEAR(pick[12], -20.8, 1e-5);
    EXPECT_NEAR(pick[13], 0, 1e-5);
    EXPECT_EQ(pick[1] + pick[2] + pick[4] + pick[6] + pick[8] + pick[9], 0.0) << "nothing but a scale and a translation";
    glLoadIdentity();
    glOrtho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
    glGetDoublev(GL_PROJECTION_MATRIX, ortho);
    glLoadIdentity();
    gluPickMatrix(152, 100, 5, 5, viewport);
    glOrtho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
    glGetDoublev(GL_PROJECTION_MATRIX, both);
    // A scene x through glOrtho (to -1..1 across the window), then through the pick matrix.
    auto through = [](const GLdouble *m, double x) { return m[0] * x + m[12]; };
    for (double windowX : {149.5, 152.0, 154.5}) {
        const double sceneX = windowX / 25;
        EXPECT_NEAR(through(both, sceneX), through(pick, through(ortho, sceneX)), 1e-5) << windowX;
    }
    EXPECT_NEAR(through(both, 149.5 / 25), -1, 1e-5);
    EXPECT_NEAR(through(both, 154.5 / 25), 1, 1e-5);
    // The other order: glOrtho, then the pick matrix, which now scales the scene by 40 about (0, 0).
    glLoadIdentity();
    glOrtho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
    gluPickMatrix(100, 100, 5, 5, viewport);
    GLdouble after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    EXPECT_NEAR(through(after, 0.2), through(ortho, 8), 1e-5) << "scene x 0.2 lands where 8 did";
    glMatrixMode(GL_MODELVIEW);
    enterSelection(buf, 64);
    glLoadIdentity();
    glOrtho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
    gluPickMatrix(100, 100, 5, 5, viewport);
    glMatrixMode(GL_MODELVIEW);
    overlap::drawRects(GL_SELECT);
    EXPECT_EQ(glRenderMode(GL_RENDER), 0) << "at the centre, where all three lie, nothing found";
    // pickRects keeps the projection and gives it back.
    overlap::reshape(200, 200);
    GLdouble kept[16], back[16];
    glGetDoublev(GL_PROJECTION_MATRIX, kept);
    overlap::pickRects(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    glGetDoublev(GL_PROJECTION_MATRIX, back);
    EXPECT_EQ(std::vector<GLdouble>(kept, kept + 16), std::vector<GLdouble>(back, back + 16));
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("overlap_pick", "Three rectangles overlap at three depths; a left press asks GL which of them lie under the "
                                       "pointer, and prints what it answers.");
    EXPECT_LESSON_SAYS("overlap_pick", "Picking with selection mode draws the scene a second time, but nothing reaches the window: "
                                       "instead, GL notes which named objects fall inside a tiny view volume around the pointer.");
    EXPECT_LESSON_SAYS("overlap_pick", "GLUT reports the pointer with y counted down from the top of the window; GL counts window y up "
                                       "from the bottom.");
    EXPECT_LESSON_SAYS("overlap_pick", "`gluPickMatrix(x, y, 5, 5, viewport)` multiplies the projection by a scale and a translation, "
                                       "and the program then multiplies `glOrtho` on after it. So a point first goes through `glOrtho` "
                                       "to normalised coordinates (-1 to 1 across the window), and then the pick matrix blows the 5 x 5 "
                                       "pixel box up to fill that whole range.");
    EXPECT_LESSON_SAYS("overlap_pick", "The old projection is kept with `glPushMatrix` and given back afterwards.");
    EXPECT_LESSON_SAYS("overlap_pick", "call `viewVolume()` before `gluPickMatrix` instead of after it.");
    EXPECT_LESSON_SAYS("overlap_pick", "Now the pick matrix acts on scene coordinates before `glOrtho` does.");
    EXPECT_LESSON_SAYS("overlap_pick", "The pick matrix must come before the projection on the matrix stack (load the identity, then "
                                       "`gluPickMatrix`, then `glOrtho`); after it, it scales the scene, not the box, and a pick no "
                                       "longer finds what lies under the pointer: at the centre it finds nothing (the "
                                       "pick-after-ortho experiment).");
}

// The name stack and the records: glInitNames empties the stack, glPushName(0) gives glLoadName
// an entry to replace, and glLoadName on an empty stack is an error; a record is written only
// when, after a hit, the name changes or selection ends, so the records follow the drawing (far
// to near here); the depth words run from 0 at the near plane towards 4294967295 at the far one.
TEST(OverlapPickRules, TheNameStackAndWhenARecordIsWritten)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    if (std::string why = demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
        !why.empty())
        GTEST_SKIP() << why;   // when a record is written, and the pixels, are what this GL does
    overlap::init();
    overlap::reshape(200, 200);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint buf[64];
    std::fill(std::begin(buf), std::end(buf), 0xffffffffu);
    enterSelection(buf, 64, false);
    glMatrixMode(GL_MODELVIEW);
    GLint depth = -1;
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0) << "glInitNames: empty";
    glLoadName(7);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION) << "glLoadName on an empty stack";
    glPushName(0);
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    // The rectangles far to near, each under its name.
    const GLint z[3] = {-2, -1, 0};
    const GLuint names[3] = {3, 2, 1};
    for (int k = 0; k < 3; k++) {
        glLoadName(names[k]);
        EXPECT_EQ(buf[4 * k], 0xffffffffu) << "no record before the name changes after rectangle " << k;
        glBegin(GL_QUADS);
        glVertex3i(3, 3, z[k]);
        glVertex3i(4, 3, z[k]);
        glVertex3i(4, 4, z[k]);
        glVertex3i(3, 4, z[k]);
        glEnd();
    }
    EXPECT_NE(buf[0], 0xffffffffu) << "the name changes: the records before written";
    EXPECT_EQ(buf[8], 0xffffffffu) << "the last not yet";
    ASSERT_EQ(glRenderMode(GL_RENDER), 3);
    EXPECT_EQ((std::vector<GLuint>{buf[3], buf[7], buf[11]}), (std::vector<GLuint>{3, 2, 1})) << "in drawing order";
    EXPECT_TRUE(buf[1] > buf[5] && buf[5] > buf[9]) << "far to near";
    // Depth words: a point on the near plane and one close to the far one.
    enterSelection(buf, 64);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_POINTS);
    glVertex3f(4, 4, 0.5f);     // the near plane, z = 0.5
    glEnd();
    glLoadName(1);
    glBegin(GL_POINTS);
    glVertex3f(4, 4, -2.497f);   // 0.999 of the way to the far plane, z = -2.5
    glEnd();
    ASSERT_EQ(glRenderMode(GL_RENDER), 2);
    EXPECT_EQ(buf[1], 0u) << "the near plane";
    EXPECT_GT(buf[5], 4290000000u) << "towards 4294967295 at the far plane";
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("overlap_pick", "`glInitNames` empties the name stack and `glPushName(0)` puts one entry on it for `glLoadName` "
                                       "to replace: `glLoadName` on an empty stack is an error.");
    EXPECT_LESSON_SAYS("overlap_pick", "GL writes a record when something was drawn inside the box and then the name stack changes "
                                       "(here the next `glLoadName`) or selection ends (`glRenderMode(GL_RENDER)`).");
    EXPECT_LESSON_SAYS("overlap_pick", "GL writes a record each time the name changes, so the records follow the drawing.");
    EXPECT_LESSON_SAYS("overlap_pick", "In a hit record GL writes each depth as an unsigned 32-bit word (a depth word), from 0 at the "
                                       "near plane rising towards 4294967295 at the far one;");
}

} // namespace
