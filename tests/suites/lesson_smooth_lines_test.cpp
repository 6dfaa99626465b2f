// docs/lessons/smooth_lines.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "capabilities.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tools/gallery.h"
#include "demo_frame.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way.
#define main program_main
namespace smooth_lines_src {
#include "../../blending/smooth_lines.cpp"
}
#undef main

#include "lesson_blending.h"
#include "lesson_probes.h"

using demo::Image;
using demo::Rgb;
using demo::folded;
using demo::num;

namespace {

// Whether every channel of every pixel is 0 or 255: a plain drawing of these full colours,
// with no smoothed, partly covered pixel.
bool onlyFullLevels(const Image &img)
{
    for (Rgb p : img.pixels)
        for (int c = 0; c < 3; c++)
            if (p[c] != 0 && p[c] != 255)
                return false;
    return true;
}

// How many pixels across a line is, plain (after a): the full pixels of `channel` along row 75,
// where the two lines lie apart. A plain wide line is that many pixels across its minor axis.
int plainWidth(const Image &plain, int channel)
{
    int full = 0;
    for (int x = 0; x < plain.width; x++)
        full += plain.at(x, 75)[channel] == 255;
    return full;
}

// Where a line crosses row `y` (its centre, weighted by `channel`), in window pixels.
double centreAlong(const Image &img, int y, int channel)
{
    double sum = 0, weighted = 0;
    for (int x = 0; x < img.width; x++) {
        sum += img.at(x, y)[channel];
        weighted += (x + 0.5) * img.at(x, y)[channel];
    }
    return weighted / sum;
}

// A line's direction on screen in degrees, anticlockwise from the right, from where it crosses
// two rows 40 pixels above and below the middle one.
double directionOf(const Image &img, int channel)
{
    const int above = img.height / 2 - 40, below = img.height / 2 + 40;
    return atan2(-(below - above), centreAlong(img, below, channel) - centreAlong(img, above, channel)) * 180 / acos(-1.0);
}

// A width between the granularity's steps: llvmpipe draws it as given, a little wider than the
// step below, rather than rounded to a step (GL allows either). The program's green line, drawn
// smoothed and blended at 3.0 and at 3.0 and a half step.
float gLineWidth = 3.0f;

// ---- Before you start

// The view: the green line's ends are half a unit left and right of the centre (its corners
// (-0.5, 0.5) and (0.5, -0.5)), so the columns it covers plain are the pixels of one unit; it
// runs at 45 degrees, so a unit is as many pixels up as across; and r turns the two lines.
TEST(SmoothLinesLesson, TheWindowShowsMinusOneToOneAndRTurnsTheLines)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_lines");
    Image start = app.settled();
    Image plain = demo::act(app, "keys a", start);
    Image again = demo::act(app, "keys a", plain);
    Image turned = demo::act(app, "keys r", again);
    int columns = 0;
    for (int x = 0; x < plain.width; x++) {
        bool green = false;
        for (int y = 0; y < plain.height; y++)
            green = green || plain.at(x, y).g > 0;
        columns += green;
    }
    const double green0 = directionOf(start, 1), blue0 = directionOf(start, 2);
    EXPECT_NEAR(green0, -45, 0.5);
    EXPECT_NEAR(blue0, -135, 0.5);
    // Where the two lines cross: the middle of the window.
    const double cx = (centreAlong(start, start.height / 2 - 40, 1) + centreAlong(start, start.height / 2 + 40, 1)) / 2;
    EXPECT_NEAR(cx, start.width / 2.0, 0.5);
    const double unit = columns;   // pixels for the line's one unit across
    EXPECT_EQ(unit, 100);
    EXPECT_LESSON_SAYS("smooth_lines", "The " + std::to_string(start.width) + " x " + std::to_string(start.height) + " window shows " +
                                           num(-cx / unit, 1) + " to " + num((start.width - cx) / unit, 1) + " both ways");
    // r: each line turned, in opposite senses.
    const long greenTurn = lround(directionOf(turned, 1) - green0), blueTurn = lround(directionOf(turned, 2) - blue0);
    EXPECT_EQ(greenTurn, -blueTurn);
    EXPECT_EQ(blueTurn, 20);
    EXPECT_LESSON_SAYS("smooth_lines", "`r` turns the two lines " + std::to_string(blueTurn) + " degrees each, in opposite senses");
    EXPECT_LESSON_SAYS("smooth_lines", "turned by " + std::to_string(blueTurn) + " degrees each");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("smooth_lines", "turned"),
                        "turned " + std::to_string(blueTurn) + " degrees each in opposite senses");
}

// ---- The maths

// The program's smoothed lines drawn by its own functions over grey: an edge pixel is the
// line's colour times its coverage plus the grey times the rest, one coverage for all three
// channels; the hint is kept, and llvmpipe draws the same with GL_FASTEST.
TEST(SmoothLinesRules, AnEdgePixelMixesByCoverage)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto draw = [](GLenum hint) {
        freshState();
        smooth_lines_src::init();
        smooth_lines_src::reshape(200, 200);
        glClearColor(0.4f, 0.4f, 0.4f, 0);
        smooth_lines_src::antialias = true;
        smooth_lines_src::display();
        glHint(GL_LINE_SMOOTH_HINT, hint);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0.0, 1.0, 0.0);
        glBegin(GL_LINES);   // the green line again, under this hint
        glVertex2f(-0.5, 0.5);
        glVertex2f(0.5, -0.5);
        glEnd();
        std::vector<Rgb> px;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++)
                px.push_back(pixelIn(x, y, 200));
        GLint src = 0, dst = 0, kept = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        glGetIntegerv(GL_LINE_SMOOTH_HINT, &kept);
        EXPECT_TRUE(src == GL_SRC_ALPHA && dst == GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(kept, (GLint)hint);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glLineWidth(1);
        glClearColor(0, 0, 0, 0);
        glViewport(0, 0, kSize, kSize);
        return px;
    };
    const std::vector<Rgb> nicest = draw(GL_NICEST);
    int edges = 0;
    for (const Rgb &p : nicest) {
        if (p.r == 102 || p.r == 0)   // grey untouched, or fully covered
            continue;
        const double c = 1 - p.r / 102.0;   // the red channel is the grey's share alone
        EXPECT_NEAR(p.g, 255 * c + 102 * (1 - c), 1.5) << "green: the line's share plus the grey's";
        EXPECT_EQ(p.b, p.r) << "blue, as red, the grey's share";
        edges++;
    }
    EXPECT_GT(edges, 100);
    EXPECT_TRUE(draw(GL_FASTEST) == nicest) << "the hint asked for, not obeyed";
    EXPECT_LESSON_SAYS("smooth_lines", "With `glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)`:");
    EXPECT_LESSON_SAYS("smooth_lines", "The hint asks for the best quality; GL may ignore it.");
}

TEST(SmoothLinesLesson, QuotesTheReportAndTheEdgeColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int top = topLevel();   // its window first, before the program's, which takes the keys
    START(app, "smooth_lines");
    ASSERT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos &&
                                                                  o.back() == '\n'; }));
    // The whole report, as llvmpipe prints it; another GL may offer other widths, and the
    // lesson says that it does.
    const std::string renderer = demo::glCapabilities().renderer;
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", folded(app.output()));
    } else if (renderer.rfind("zink", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", "which the program's one decimal prints as " +
                                               app.output().substr(app.output().find("is ") + 3, 3) + ".");
    }
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa's llvmpipe answers:");
    // What the report's numbers allow, as the program prints them.
    float granularity = NAN, lowest = NAN, widest = NAN;
    const std::string report = app.output();
    ASSERT_EQ(sscanf(report.c_str(), "GL_LINE_WIDTH_GRANULARITY value is %f GL_LINE_WIDTH_RANGE values are %f %f",
                     &granularity, &lowest, &widest), 3)
        << report;
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", "So any smoothed width from " + demo::fixed(lowest, 1) + " to " + demo::fixed(widest, 1) +
                                               " can be drawn, in steps of " + demo::fixed(granularity, 1));
        EXPECT_LESSON_SAYS("smooth_lines", "Mesa's llvmpipe smooths lines as shown here,");
        EXPECT_LESSON_SAYS("smooth_lines", "and offers widths up to " + demo::fixed(widest, 1));
    }
    Image smooth = app.settled();

    // A pixel at the green line's edge over black, and one at the blue line's edge over the
    // green: the colour is coverage * colour + (1 - coverage) * what was there.
    const int edgeX = 97, edgeY = 95, crossX = 99, crossY = 98;
    const Rgb edge = smooth.at(edgeX, edgeY), cross = smooth.at(crossX, crossY);
    EXPECT_TRUE(demo::colourAt(smooth, edgeX, edgeY, Rgb{0, 149, 0}, demo::kExact));
    EXPECT_TRUE(demo::colourAt(smooth, crossX, crossY, Rgb{0, 106, 149}, demo::kExact));
    EXPECT_EQ(cross.g + cross.b, 255) << "the blue's share and the green's left add up to all";
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(edgeX, edgeY) + " is " + demo::str(edge));
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(crossX, crossY) + " is " + demo::str(cross));
    EXPECT_LESSON_SAYS("smooth_lines", "new = colour * c + dst * (1 - c)");
    // The worked pixels in levels of this buffer: a coverage is a level over the top one.
    const std::string coverage = demo::fixed(edge.g / (double)top, 2);
    EXPECT_EQ(demo::fixed(cross.b / (double)top, 2), coverage) << "the blue's edge as faded as the green's";
    EXPECT_LESSON_SAYS("smooth_lines", "a coverage of " + std::to_string(edge.g) + " / " + std::to_string(top) + " = " + coverage);
    EXPECT_LESSON_SAYS("smooth_lines", "Blue got its share, " + std::to_string(cross.b) + ", and green keeps 1 - " + coverage +
                                           " of itself, " + std::to_string(top) + " - " + std::to_string(cross.b) + " = " +
                                           std::to_string(cross.g));
    // The background, where nothing is drawn: what the line is blended over.
    EXPECT_EQ(smooth.at(0, 0), (Rgb{0, 0, 0}));
    EXPECT_LESSON_SAYS("smooth_lines", "Over black `dst` is " + std::to_string(smooth.at(0, 0).g) +
                                           ", so the pixel is simply `colour * c`. Along row 75, x = 70 to 80");

    // Along row 75 the green line is three full pixels with one faded on each side; plain,
    // three full pixels alone.
    auto row = [](const Image &img) {
        std::string s;
        for (int x = 70; x <= 80; x++)
            s += (s.empty() ? "" : ", ") + std::to_string(img.at(x, 75).g);
        return s;
    };
    const std::string smoothRow = "0, 0, 0, 149, 255, 255, 255, 149, 0, 0, 0";
    EXPECT_EQ(row(smooth), smoothRow);
    EXPECT_LESSON_SAYS("smooth_lines", smoothRow);
    // Row edgeY crosses the line the same way: the same levels, shifted along.
    auto crossing = [](const Image &img, int y) {
        std::string s;
        for (int x = 0; x < img.width; x++)
            if (img.at(x, y).g > 0 && img.at(x, y).b == 0)
                s += (s.empty() ? "" : ", ") + std::to_string(img.at(x, y).g);
        return s;
    };
    EXPECT_EQ(crossing(smooth, edgeY), crossing(smooth, 75));
    EXPECT_NE(crossing(smooth, edgeY).find(std::to_string(edge.g)), std::string::npos);
    EXPECT_LESSON_SAYS("smooth_lines", "Row " + std::to_string(edgeY) + ", further down the same line, crosses it the same way: pixel " +
                                           said(edgeX, edgeY) + " is " + demo::str(edge));
    app.key('a');
    Image plain = app.waitChange(smooth);
    const std::string plainRow = "0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0";
    EXPECT_EQ(row(plain), plainRow);
    EXPECT_LESSON_SAYS("smooth_lines", plainRow);
    EXPECT_LESSON_SAYS("smooth_lines", "row 75, x = 70 to 80");
}

// The range the program prints, GL_LINE_WIDTH_RANGE, is the range of smoothed lines; plain wide
// lines have a range of their own (the same numbers on llvmpipe) and are measured otherwise: a
// plain line 3 wide, nearer horizontal than vertical, covers 3 pixels in each column however
// it is turned.
TEST(SmoothLinesRules, ThePrintedRangeIsThatOfSmoothedLines)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    GLfloat printed[2], smooth[2], aliased[2], granularity = 0, smoothGranularity = 0;
    glGetFloatv(GL_LINE_WIDTH_RANGE, printed);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smooth);
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliased);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, &smoothGranularity);
    EXPECT_EQ(printed[0], smooth[0]);
    EXPECT_EQ(printed[1], smooth[1]);
    EXPECT_EQ(granularity, smoothGranularity);
    for (double degrees : {0.0, 20.0, 40.0}) {
        freshState();
        glLineWidth(3);
        glColor3f(1, 1, 1);
        const double t = degrees * M_PI / 180;
        glBegin(GL_LINES);
        glVertex2d(-0.8 * cos(t), -0.8 * sin(t));
        glVertex2d(0.8 * cos(t), 0.8 * sin(t));
        glEnd();
        glLineWidth(1);
        int lit = 0;
        for (int y = 0; y < kSize; y++)
            lit += pixel(200, y) == Rgb{255, 255, 255};
        EXPECT_EQ(lit, 3) << "pixels lit in column 200 of a plain line turned " << degrees << " degrees";
    }
    EXPECT_LESSON_SAYS("smooth_lines", "At start it prints the widths this GL draws smoothed lines in");
    EXPECT_LESSON_SAYS("smooth_lines", "At start the program asks GL what widths it can draw smoothed lines in.");
    // A width above the range is kept as given and drawn as the widest: a plain horizontal line
    // 1000 wide covers 255 rows.
    freshState();
    glLineWidth(1000);
    GLfloat kept = 0;
    glGetFloatv(GL_LINE_WIDTH, &kept);
    EXPECT_EQ(kept, 1000.0f);
    glBegin(GL_LINES);
    glVertex2f(-0.8f, 0);
    glVertex2f(0.8f, 0);
    glEnd();
    glLineWidth(1);
    int rows = 0;
    for (int y = 0; y < kSize; y++)
        rows += pixel(250, y) == Rgb{255, 255, 255};
    EXPECT_EQ((GLfloat)rows, smooth[1]) << "drawn at the widest width, " << smooth[1];
    EXPECT_LESSON_SAYS("smooth_lines", "A width above the range is no error: GL keeps the number you gave (`glLineWidth(1000.0)` reads "
                                       "back as 1000.0 from `GL_LINE_WIDTH`) and draws the nearest width it supports, so check "
                                       "`GL_LINE_WIDTH_RANGE` before relying on a wide line.");
    EXPECT_LESSON_SAYS("smooth_lines", "`GL_ALIASED_LINE_WIDTH_RANGE`, " + demo::fixed(aliased[0], 1) + " to " +
                                           demo::fixed(aliased[1], 1) + " on llvmpipe too");
    EXPECT_LESSON_SAYS("smooth_lines", "a plain line 3 wide covers 3 pixels in each column");
}

TEST(SmoothLinesLesson, AWidthBetweenTheStepsIsDrawnAsGiven)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto init = [] {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 0);
    };
    auto width = [] { glLineWidth(gLineWidth); };
    auto reshape = [](int w, int h) {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(-1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    };
    auto display = [] {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 1, 0);
        glBegin(GL_LINES);
        glVertex2f(-0.5f, 0.5f);
        glVertex2f(0.5f, -0.5f);
        glEnd();
        glFlush();
    };
    GLfloat granularity = 0;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize, kInProcessSize);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, &granularity);
    ASSERT_GT(granularity, 0.0f);
    gLineWidth = 3.0f;
    Image step = drawInProcess(200, 200, init, width, reshape, display);
    gLineWidth = 3.0f + granularity / 2;
    Image between = drawInProcess(200, 200, init, width, reshape, display);
    gLineWidth = 3.0f;
    const int differ = between.diff(step, 0);
    EXPECT_GT(differ, 0) << "the width between the steps drawn as the step below";
    int wider = 0;   // its soft edges a little brighter
    for (int y = 0; y < step.height; y++)
        for (int x = 0; x < step.width; x++)
            wider += between.at(x, y).g > step.at(x, y).g;
    EXPECT_GT(wider, differ / 2);
    EXPECT_LESSON_SAYS("smooth_lines", "GL promises the widths a step apart, and a width in between may be rounded to one of them, but "
                                       "llvmpipe draws it as given, a little wider than the step below");
}

// zink's line width granularity, and what the program's one decimal makes of it. Only zink
// answers so: elsewhere there is nothing of it to see.
TEST(SmoothLinesMends, ZinkAnswersAGranularityThatOneDecimalPrintsAsZero)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    const std::string renderer = (const char *)glGetString(GL_RENDERER);
    if (renderer.rfind("zink", 0) != 0)
        GTEST_SKIP() << "the sentence is of zink; this GL is " << renderer;
    GLfloat granularity = 0;
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    EXPECT_EQ(granularity, 1.0f / 128);
    START(app, "smooth_lines");
    ASSERT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos && o.back() == '\n'; }));
    EXPECT_NE(app.output().find("GL_LINE_WIDTH_GRANULARITY value is 0.0\n"), std::string::npos) << app.output();
    EXPECT_LESSON_SAYS("smooth_lines", "zink, Mesa's GL on Vulkan, answers 1/128 (" + demo::fixed(granularity, 7) +
                                           ") for the granularity, which the program's one decimal prints as 0.0.");
    demo::expectCleanEscape(app);
}

// ---- Pictures

TEST(SmoothLinesLesson, RTurnsTheLinesAsTheyAreAndAThenRTurnsThemPlain)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    Image smoothTurned, plainTurned;
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        EXPECT_FALSE(onlyFullLevels(start));
        app.key('r');
        smoothTurned = app.waitChange(start);
        EXPECT_FALSE(onlyFullLevels(smoothTurned)) << "keys r: still smoothed";
    }
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        plainTurned = demo::act(app, "keys ar", start);
        EXPECT_TRUE(onlyFullLevels(plainTurned)) << "keys ar: plain lines";
        EXPECT_FALSE(demo::samePicture(plainTurned, smoothTurned, demo::kTolerance));
        Image again = demo::act(app, "keys a", plainTurned);
        EXPECT_TRUE(demo::samePicture(again, smoothTurned, demo::kSameState))
            << "the gallery's turned picture, a again after the plain one, is keys r from the start";
    }
    EXPECT_LESSON_SAYS("smooth_lines", "(`./demos run smooth_lines keys r` shows them smoothed and turned, "
                                       "`./demos run smooth_lines keys ar` plain and turned)");
    EXPECT_LESSON_SAYS("smooth_lines", "`./demos run smooth_lines keys aar`, or simply `keys r`");
    const demo::Program &p = demo::program("smooth_lines");
    ASSERT_EQ(p.pictures.size(), 3u);
    EXPECT_EQ(p.pictures[2].actions, "keys ar");
    EXPECT_NE(p.pictures[2].caption.find("then a again and r: smoothed again"), std::string::npos);
}

// ---- Experiments

// The widths: the program's, and the wide and zero-width experiments', each plain after a.
TEST(SmoothLinesLesson, TheLinesAreAsWideAsTheirFullPixelsAcross)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    int widths[3][2];   // unchanged, wide, zero-width; green and blue
    bool smoothed[3];
    const char *experiment[] = {nullptr, "wide", "zero-width"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(experiment[i] ? experiment[i] : "unchanged");
        START(app, "smooth_lines", experiment[i] ? variant("smooth_lines", experiment[i]) : demo::Options());
        Image start = app.settled();
        Image plain = demo::act(app, "keys a", start);
        widths[i][0] = plainWidth(plain, 1);
        widths[i][1] = plainWidth(plain, 2);
        EXPECT_EQ(widths[i][0], widths[i][1]) << "the green and the blue line alike";
        smoothed[i] = !onlyFullLevels(start);
        // Where the lines cross, in the middle 2 x 2 pixels, the blue, drawn second, is on top.
        int blue = 0;
        for (int y = plain.height / 2 - 1; y <= plain.height / 2; y++)
            for (int x = plain.width / 2 - 1; x <= plain.width / 2; x++)
                blue += plain.at(x, y).b == 255;
        EXPECT_GT(blue, 0);
    }
    EXPECT_EQ(widths[0][0], 3);
    EXPECT_EQ(widths[1][0], 10);
    EXPECT_EQ(widths[2][0], 1);
    EXPECT_TRUE(smoothed[2]) << "the zero width: still smoothed";
    const std::string unchanged = std::to_string(widths[0][0]);
    EXPECT_LESSON_SAYS("smooth_lines", "Two lines " + unchanged + " pixels wide, green and blue, cross at the centre");
    EXPECT_LESSON_SAYS("smooth_lines", "Left: the unchanged program, lines " + unchanged + " pixels wide. Right: " +
                                           std::to_string(widths[1][0]) + " pixels wide.");
    EXPECT_LESSON_SAYS("smooth_lines", "Left: the unchanged program, " + unchanged + " pixels wide. Right: with `glLineWidth(0.0)`, " +
                                           std::to_string(widths[2][0]) + " pixel wide.");
    EXPECT_LESSON_SAYS("smooth_lines", "Both lines come out " + std::to_string(widths[2][0]) + " pixel wide, still smoothed");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "wide"), "lines " + std::to_string(widths[1][0]) + " pixels wide");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "zero-width"),
                        "both lines are " + std::to_string(widths[2][0]) + " pixel wide");
}

// The zero-width experiment: the call refused, the lines 1 pixel wide, the error on stderr.
TEST(SmoothLinesLesson, AZeroWidthLeavesTheLinesOnePixelWideAndMesaSaysWhy)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_lines", variant("smooth_lines", "zero-width"));
    Image thin = app.settled();
    std::string row;
    int full = 0;
    for (int x = 70; x <= 80; x++) {
        row += (row.empty() ? "" : ", ") + std::to_string(thin.at(x, 75).g);
        full += thin.at(x, 75).g == 255;
    }
    EXPECT_EQ(full, 1) << "one full pixel across: the width stayed 1.0";
    EXPECT_LESSON_SAYS("smooth_lines", "along row 75 the green line now reads ``` " + row + " ```");
    const std::string line = std::string(demo::kMesaUserError) + "GL_INVALID_VALUE in glLineWidth";
    EXPECT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos; }));
    EXPECT_TRUE(app.errors().find(line) != std::string::npos ||
                app.errors().find(demo::kMesa25Error + line.substr(strlen(demo::kMesaUserError))) != std::string::npos)
        << app.errors();
    EXPECT_LESSON_SAYS("smooth_lines", "``` " + line + " ```");
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa does, on standard error, when the program runs with `MESA_DEBUG=1`: `./demos try` sets it "
                                       "when it shows the program without a display, and on a display `MESA_DEBUG=1 ./demos try "
                                       "smooth_lines zero-width` does:");
    EXPECT_TRUE(demo::program("smooth_lines").experiments.back().glErrors);
}

// ---- Pitfalls: In GL itself

// glLineWidth: a width above the range is kept and no error, a width of 0 or less is
// GL_INVALID_VALUE and leaves the width; with MESA_DEBUG=1 Mesa names the error on stderr.
TEST(SmoothLinesLesson, AWidthAboveTheRangeIsKeptAndAZeroWidthIsAnError)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    setenv("MESA_DEBUG", "1", 1);   // before the context, which reads it
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLfloat range[2], width, initial;
    glGetFloatv(GL_LINE_WIDTH, &initial);
    EXPECT_EQ(initial, 1.0f);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glLineWidth(1000.0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_GT(width, range[1]);
    EXPECT_EQ(width, 1000.0f);
    EXPECT_LESSON_SAYS("smooth_lines", "`glLineWidth(1000.0)` reads back as " + demo::fixed(width, 1) +
                                           " from `GL_LINE_WIDTH`");

    // Standard error into a file while the zero width is given.
    fflush(stderr);
    char path[] = "/tmp/lesson_blending_stderrXXXXXX";
    int fd = mkstemp(path), saved = dup(2);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    const GLfloat bads[] = {0.0f, -1.0f};   // a zero width, and one below it
    for (GLfloat bad : bads) {
        glLineWidth(bad);
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE) << "glLineWidth(" << bad << ")";
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::string said = demo::readFile(path);
    unlink(path);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1000.0f) << "the width as it was";
    glLineWidth(1.0);
    // As Mesa 22.3 writes it, and as the page quotes it; Mesa 25 writes "Mesa: error: " first.
    const std::string line = std::string(demo::kMesaUserError) + "GL_INVALID_VALUE in glLineWidth";
    EXPECT_TRUE(said.find(line) != std::string::npos || said.find(demo::kMesa25Error + line.substr(strlen(demo::kMesaUserError))) != std::string::npos) << said;
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa 25 writes `" + std::string(demo::kMesa25Error, strlen(demo::kMesa25Error) - 1) + "` in place of `" +
                                      std::string(demo::kMesaUserError, strlen(demo::kMesaUserError) - 1) + "`");
    EXPECT_LESSON_SAYS("smooth_lines", "A width of " + num(bads[0]) + " or less is an error: `glLineWidth(0.0)` sets `GL_INVALID_VALUE` "
                                       "and leaves the width as it was");
    EXPECT_LESSON_SAYS("smooth_lines", "A width of " + num(bads[0]) + " is an error, `GL_INVALID_VALUE`: GL ignores the call and "
                                       "keeps the width it had, its initial " + demo::fixed(initial, 1));
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa prints `" + line + "`");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "zero-width"),
                        "glLineWidth(" + demo::fixed(bads[0], 1) + "): an error, GL_INVALID_VALUE, so the width stays " +
                            demo::fixed(initial, 1));
}

// ---- Questions

TEST(SmoothLinesLesson, QuestionsTheEdgePixelPlainAndWithoutBlending)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int x = 97, y = 95;
    Rgb smooth, plain, unblended;
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        smooth = start.at(x, y);
        plain = demo::act(app, "keys a", start).at(x, y);
    }
    {
        START(app, "smooth_lines", variant("smooth_lines", "no-blend"));
        unblended = app.settled().at(x, y);
    }
    EXPECT_GT(smooth.g, 0);
    EXPECT_LT(smooth.g, 255);
    EXPECT_EQ(plain, (Rgb{0, 0, 0})) << "the plain line misses the partly covered pixel";
    EXPECT_EQ(unblended, (Rgb{0, 255, 0})) << "written in full green";
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(x, y) + ", the faded pixel");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(plain) + ", black: the plain line");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(smooth) + " when smoothed");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(unblended) + ", full green");
    EXPECT_LESSON_SAYS("smooth_lines", "what colour is pixel " + said(x, y) + " now?");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(unblended) + ", full green: the fragment is still made, with its coverage of " +
                                           demo::fixed(smooth.g / (double)topLevel(), 2) + " in alpha");
}

} // namespace
