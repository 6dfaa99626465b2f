// docs/lessons/list_row.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
// list_row draws 25 pixels a unit in its 50-pixel-high window.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo_frame.h"

#include "lesson_shading.h"
#include "lesson_probes.h"

using demo::App;
using demo::Call;
using demo::Image;
using demo::Rgb;
using demo::fixed;
using demo::num;

namespace {

// The window row that shows scene height y.
int rowOf(const Image &img, double y) { return img.height - 1 - (int)((y + 0.5) * 25); }

// The first red pixel of window row `row` from pixel `from` on; -1 where there is none.
int firstRed(const Image &img, int row, int from)
{
    for (int x = from; x < img.width; x++)
        if (red(img.at(x, row)))
            return x;
    return -1;
}

// The runs of red along window row `row`.
int redRuns(const Image &img, int row)
{
    int runs = 0;
    for (int x = 0; x < img.width; x++)
        if (red(img.at(x, row)) && (x == 0 || !red(img.at(x - 1, row))))
            runs++;
    return runs;
}

// The window row that the one-pixel line lies on (y = 0.5 falls between two); -1 for none.
int lineRow(const Image &img)
{
    for (int row : {rowOf(img, 0.5), rowOf(img, 0.5) + 1})
        if (red(img.at(img.width - 1, row)))
            return row;
    return -1;
}

// The list of list_row (a colour, a triangle, a move of 1.5), played under a matrix M, a scale
// by 2 along x: the playback multiplies M on the right, M * T(1.5), so the corner (0, 0) of the
// next call lands at x = 3 (first moved, then scaled), not at 1.5 (scaled, then moved). Each
// playback sets the colour and moves on from wherever the matrix is.
GLuint listRowList()
{
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1.0, 0.0, 0.0);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0, 0.0);
    glVertex2f(1.0, 0.0);
    glVertex2f(0.0, 1.0);
    glEnd();
    glTranslatef(1.5, 0.0, 0.0);
    glEndList();
    return list;
}

// ---- The maths

// What the program hands GL, read from a trace of a run: the window and its fitted view, the
// list's commands, the calls of one drawing and the line.
TEST(ListRowLesson, TheTracedCallsGiveTheViewTheListAndTheLine)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("list_row", [](App &) {});
    const std::vector<Call> viewports = demo::callsNamed(calls, "glViewport"), orthos = demo::callsNamed(calls, "glOrtho");
    ASSERT_FALSE(viewports.empty());
    ASSERT_FALSE(orthos.empty());
    const int w = (int)viewports.front().arg("width"), h = (int)viewports.front().arg("height");
    const Call &o = orthos.front();
    const double l = o.arg("left"), r = o.arg("right"), b = o.arg("bottom"), t = o.arg("top"), perUnit = h / (t - b);
    EXPECT_DOUBLE_EQ(w / (r - l), perUnit) << "square units";
    EXPECT_LESSON_SAYS("list_row", "The window is " + std::to_string(w) + " x " + std::to_string(h) + " and shows x from " +
                                       num(l, 3) + " to " + num(r, 3) + ", " + num(perUnit, 3) + " pixels a unit.");
    EXPECT_LESSON_SAYS("list_row", "Here it is given " + num(b, 3) + " to " + num(t, 3) + " in height and " + num(l, 3) + " to " +
                                       num(r * h / w, 3) + " in width; the window's shorter side, its " + std::to_string(h) +
                                       "-pixel height, spans the " + num(t - b, 3) + " units of height, so a unit is " +
                                       num(perUnit, 3) + " pixels, and the width gets the room: " + std::to_string(w) +
                                       " pixels are " + num(r - l, 3) + " units.");

    // The list: from glNewList to glEndList.
    size_t from = 0, to = 0;
    for (size_t i = 0; i < calls.size(); i++) {
        if (calls[i].name == "glNewList" && !from)
            from = i;
        if (calls[i].name == "glEndList" && !to)
            to = i;
    }
    ASSERT_LT(from, to);
    std::vector<Call> list(calls.begin() + from + 1, calls.begin() + to);
    const std::vector<Call> colours = demo::callsNamed(list, "glColor3f"), corners = demo::callsNamed(list, "glVertex2f"),
                            moves = demo::callsNamed(list, "glTranslatef");
    ASSERT_EQ(colours.size(), 1u);
    ASSERT_EQ(corners.size(), 3u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].arg("y"), 0.0);
    EXPECT_EQ(moves[0].arg("z"), 0.0);
    const double step = moves[0].arg("x");
    auto corner = [&](int k) { return "(" + num(corners[k].arg("x"), 3) + ", " + num(corners[k].arg("y"), 3) + ")"; };
    EXPECT_LESSON_SAYS("list_row", "The list holds three things: the colour (" + num(colours[0].arg("red"), 3) + ", " +
                                       num(colours[0].arg("green"), 3) + ", " + num(colours[0].arg("blue"), 3) +
                                       "), one triangle with corners " + corner(0) + ", " + corner(1) + " and " + corner(2) +
                                       ", and the command \"multiply the modelview matrix by a move of " + num(step, 3) +
                                       " along x\".");
    const double width = corners[1].arg("x") - corners[0].arg("x");
    EXPECT_LESSON_SAYS("list_row", "and the list's move of " + num(step, 3) + " leaves half a unit after each triangle " +
                                       num(width, 3) + " wide");

    // One drawing: the calls of the list after the first glClear, then the line.
    size_t clear = 0;
    while (clear < calls.size() && calls[clear].name != "glClear")
        clear++;
    std::vector<Call> drawing(calls.begin() + std::min(clear, calls.size()), calls.end());
    size_t played = 0;
    while (played < drawing.size() && (drawing[played].name != "glBegin" || played == 0))
        played++;
    const int n = (int)demo::callsNamed(std::vector<Call>(drawing.begin(), drawing.begin() + played), "glCallList").size();
    EXPECT_EQ(n, 10);
    const std::vector<Call> line(drawing.begin() + played, drawing.end());
    const std::vector<Call> ends = demo::callsNamed(line, "glVertex2f");
    ASSERT_GE(ends.size(), 2u);
    EXPECT_NE(line.front().text.find("GL_LINES"), std::string::npos) << line.front().text;
    const double moved = n * step;
    auto end = [&](int k) { return "(" + num(ends[k].arg("x"), 3) + ", " + num(ends[k].arg("y"), 3) + ")"; };
    EXPECT_LESSON_SAYS("list_row", "call k (k = 0 for the first, " + std::to_string(n - 1) + " for the tenth) draws at M * T(" +
                                       num(step, 3) + " k) after " + std::to_string(n) + " calls: M * T(" + num(moved, 3) + ")");
    EXPECT_LESSON_SAYS("list_row", "call k draws its triangle from x = " + num(step, 3) + " k: the first at pixel " +
                                       num(l * perUnit, 3) + ",");
    EXPECT_LESSON_SAYS("list_row", "The line is given from " + end(0) + " to " + end(1) + ", but under M * T(" + num(moved, 3) +
                                       "), so it runs from x = " + num(moved + ends[0].arg("x"), 3) + " to " +
                                       num(moved + ends[1].arg("x"), 3) + ": it");
    EXPECT_LESSON_SAYS("list_row", "the next drawing starts from M * T(" + num(moved, 3) + ") and ends at M * T(" +
                                       num(2 * moved, 3) + "). After one expose");
    EXPECT_LESSON_SAYS("list_row", "line, from x = " + num(2 * moved, 3) + ", is out of view.");
    EXPECT_LESSON_SAYS("list_row", "the row " + num(moved, 3) + " units on");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("list_row", "exposed"), "the row " + num(moved, 3) + " units on");
}

TEST(ListRowRules, APlaybackMultipliesWhateverMatrixIsCurrent)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLuint list = listRowList();
    glScalef(2, 1, 1);
    GLfloat m[16];
    for (int k = 1; k <= 2; k++) {
        glColor3f(0, 1, 0);
        glCallList(list);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[0], 2.0f) << "M stays on the left";
        EXPECT_EQ(m[12], 3.0f * (float)k) << "after " << k << " playbacks: M * T(1.5 k), the origin at x = 3 k";
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f) << "each playback sets the colour";
    }
    glDeleteLists(list, 1);
    EXPECT_LESSON_SAYS("list_row", "A display list is a recording of GL commands, played back by `glCallList`.");
    EXPECT_LESSON_SAYS("glossary", "A recorded sequence of GL calls, played back with `glCallList`. It holds state changes too, such "
                                   "as a colour or a translation.");
    EXPECT_LESSON_SAYS("list_row", "Each `glCallList` multiplies whatever matrix is current:");
    EXPECT_LESSON_SAYS("list_row", "Here T(d) is a move of d units along x (the `glTranslatef` in the list), and the product "
                                   "M * T(d) means: first move by d, then apply M.");
}

TEST(ListRowLesson, TheRowAndTheLineWhereTheLessonPutsThem)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 25, step = 1.5;
    EXPECT_LESSON_SAYS("list_row", "shows x from 0 to " + num(650 / perUnit, 3) + ", " + num(perUnit, 3) + " pixels a unit");
    EXPECT_LESSON_SAYS("list_row", "each next one " + fixed(step * perUnit, 1) + " pixels further on");
    EXPECT_LESSON_SAYS("list_row", "the tenth from x = " + fixed(9 * step, 1));
    EXPECT_LESSON_SAYS("list_row", "after 10 calls: M * T(" + num(10 * step, 3) + ")");
    START(app, "list_row");
    Image first = galleryState(app, "list_row", "first", app.settled());
    const int bottom = rowOf(first, 0.02);
    for (int k = 0; k < 10; k++) {   // each triangle's left edge, 37.5 pixels apart
        double edge = k * step * perUnit;   // where it falls on a pixel centre, either side may win
        EXPECT_NEAR(firstRed(first, bottom, std::max(0, (int)edge - 3)), edge, 1.0) << "triangle " << k;
    }
    EXPECT_EQ(redRuns(first, bottom), 10);
    int line = lineRow(first);
    ASSERT_TRUE(demo::pictureHolds(first, line >= 0, "no line reaching the right edge"));
    const int lineStart = firstRed(first, line, (int)((9 * step + 0.6) * perUnit));
    EXPECT_EQ(lineStart, (int)(10 * step * perUnit));
    EXPECT_TRUE(demo::colourAt(first, lineStart - 1, line, Rgb{0, 0, 0})) << "the gap before the line";
    for (int x = lineStart; x < first.width; x++)
        ASSERT_TRUE(demo::colourAt(first, x, line, Rgb{255, 0, 0})) << "the line to the right edge";
    // The tenth triangle, x = 13.5 to 14.5, ends before the line: its bottom row's last pixel is
    // the last whose centre lies left of x = 14.5.
    int lowest = first.height - 1;   // the triangles' lowest row, where y = 0 meets the pixel centres
    while (lowest > 0 && redRuns(first, lowest) == 0)
        lowest--;
    int tenthEnd = lineStart - 1;
    while (tenthEnd > 0 && !red(first.at(tenthEnd, lowest)))
        tenthEnd--;
    // The page gives llvmpipe's pixel. zink, drawing through Vulkan, puts the pixel whose centre
    // lies nearest the slanted edge on the other side, one pixel short.
    const int ruleEnd = (int)std::ceil((9 * step + 1) * perUnit - 0.5) - 1;
    const int edgeAllowance = demo::glCapabilities().renderer.rfind("zink", 0) == 0 ? 1 : 0;
    EXPECT_NEAR(tenthEnd, ruleEnd, edgeAllowance);
    EXPECT_LESSON_SAYS("list_row", "it starts at pixel " + std::to_string(lineStart) + ", " + std::to_string(lineStart - ruleEnd - 1) +
                                       " black pixels after the tenth triangle, whose bottom row ends at pixel " +
                                       std::to_string(ruleEnd));
    EXPECT_LESSON_SAYS("list_row", "That triangle covers x = " + num(9 * step, 3) + " to " + num(9 * step + 1, 3) +
                                       ", and the list's move of " + num(step, 3) + " leaves half a unit");

    Image second = galleryState(app, "list_row", "exposed", first);
    EXPECT_EQ(firstRed(second, bottom, 0), lineStart);
    EXPECT_LESSON_SAYS("list_row", "the row starts at x = 15: pixel " + std::to_string(lineStart) + " again");
    const int shown = redRuns(second, bottom);
    EXPECT_EQ(shown, 8);   // from x = 15, 16.5, ..., 25.5
    EXPECT_TRUE(demo::colourAt(second, second.width - 1, bottom, Rgb{255, 0, 0})) << "the last one cut at the edge";
    EXPECT_LESSON_SAYS("list_row", "Eight triangles show, the last cut at the right edge");
    for (int row : {rowOf(second, 0.5), rowOf(second, 0.5) + 1})   // no line between the triangles
        EXPECT_EQ(redRuns(second, row), shown) << "row " << row;

    Image third = galleryState(app, "list_row", "exposed-twice", second);
    EXPECT_TRUE(demo::pictureHolds(third, third.allBlack(), "the third picture is not black"));
    EXPECT_LESSON_SAYS("list_row", "A second expose starts at x = 30 and the window is black");
}

// ---- Pictures

// The questions: a window 1000 pixels wide shows the whole line; a reshape and one expose draw
// the row from pixel 375 with no line.
// The first picture is taken after a reshape one pixel narrower than the window opens, as the
// gallery's actions give it, and the page says so with the command that saves it.
TEST(ListRowLesson, TheFirstPictureIsTakenAfterAReshapeOnePixelNarrower)
{
    const demo::Program &p = demo::program("list_row");
    ASSERT_FALSE(p.pictures.empty());
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(p.pictures[0].actions.c_str(), "reshape %d %d", &w, &h), 2) << p.pictures[0].actions;
    EXPECT_EQ(w, p.width - 1);
    EXPECT_EQ(h, p.height);
    Image first;
    ASSERT_TRUE(first.load(demo::sourceDir() + "/docs/gallery/list_row-" + p.pictures[0].state + ".png"));
    EXPECT_EQ(first.width, w);
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    EXPECT_LESSON_SAYS("list_row", "After a reshape to " + size + ", one pixel narrower than the window opens");
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row reshape " + std::to_string(w) + " " + std::to_string(h) + "`");
}

// ---- Experiments: colour-outside

// The colour taken out of the list: green, and the row still moves on at an expose.
TEST(ListRowLesson, WithTheColourOutsideTheGreenRowStillMovesOn)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("list_row", "colour-outside");
    START(app, "list_row", o);
    Image first = demo::act(app, "reshape 649 50; until 6 31 0 255 0", app.settled());
    Image exposed = demo::act(app, "expose", first);
    auto green = [](Rgb p) { return p.g > 200 && p.r < 20 && p.b < 20; };
    const int bottom = rowOf(exposed, 0.02);
    int x = 0;
    while (x < exposed.width && !green(exposed.at(x, bottom)))
        x++;
    EXPECT_EQ(x, 375);
    EXPECT_EQ(exposed.count([](Rgb p) { return p.r > demo::kTolerance; }), 0) << "no red";
    EXPECT_LESSON_SAYS("list_row", "The row still moves on with each expose, since the `glTranslatef` is still in the list: "
                                   "after one expose the green row starts at pixel " + std::to_string(x) + " too");
}

// ---- Pitfalls: In GL itself

// A list copies a value when the call that takes it is compiled: c is blue before glNewList,
// red just before glColor3fv, green after it; the list draws red. Compiling draws nothing.
TEST(ListRowRules, AListCopiesAValueWhenItsCallIsCompiled)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLfloat c[3] = {0, 0, 1};
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    c[0] = 1, c[2] = 0;   // red
    glColor3fv(c);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glTranslatef(1.5f, 0, 0);
    glEndList();
    c[0] = 0, c[1] = 1;   // green
    EXPECT_EQ(pixel(250, 250), (Rgb{0, 0, 0})) << "GL_COMPILE drew nothing";
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f) << "GL_COMPILE did not move the matrix";
    glColor3f(0, 0, 1);
    glCallList(list);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "the colour the call was compiled with";
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 1.5f) << "a playback moves the matrix it finds";
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[0], 1.0f) << "the list's colour stays current after it";
    glDeleteLists(list, 1);
    EXPECT_LESSON_SAYS("list_row", "A display list captures values, not variables: `glColor3fv(c)` in a list copies what `c` holds "
                                   "when that call is compiled into the list, not what it held at `glNewList` nor what it holds "
                                   "when the list is played.");
    EXPECT_LESSON_SAYS("list_row", "`GL_COMPILE` only records: nothing is drawn and the matrix does not move during `init`.");
}

// What a list changes stays changed after glCallList: colour, matrix, enables; a push before
// and a pop after give them back, glPushMatrix the matrix and glPushAttrib the rest.
// GL_COMPILE_AND_EXECUTE runs the commands as it records them, GL_COMPILE does not.
TEST(ListRowRules, AListsChangesStayUnlessPushedAndPopped)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    glTranslatef(1.5, 0, 0);
    glEnable(GL_BLEND);
    glEndList();
    auto state = [] {
        GLfloat m[16], c[4];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_CURRENT_COLOR, c);
        return std::vector<float>{m[12], c[0], c[1], (float)glIsEnabled(GL_BLEND)};
    };
    glColor3f(0, 1, 0);
    const std::vector<float> before = state();
    glCallList(list);
    EXPECT_EQ(state(), (std::vector<float>{1.5f, 1, 0, 1})) << "moved, red, blending on";
    freshState();
    glColor3f(0, 1, 0);
    glPushMatrix();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glCallList(list);
    glPopAttrib();
    glPopMatrix();
    EXPECT_EQ(state(), before) << "pushed and popped: the matrix, the colour and the enable back";
    glDisable(GL_BLEND);
    glDeleteLists(list, 1);

    freshState();
    GLuint run = glGenLists(1);
    glNewList(run, GL_COMPILE_AND_EXECUTE);
    glColor3f(1, 0, 0);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glEndList();
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "GL_COMPILE_AND_EXECUTE drew as it recorded";
    freshState();
    glCallList(run);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "and recorded too";
    glDeleteLists(run, 1);
    EXPECT_LESSON_SAYS("list_row", "Whatever state a list changes stays changed after `glCallList`: colour, matrix, enables.");
    EXPECT_LESSON_SAYS("list_row", "When that is not wanted, wrap the call in `glPushMatrix`/`glPopMatrix` (or "
                                   "`glPushAttrib`/`glPopAttrib`): `glPushMatrix` saves a copy of the current matrix and "
                                   "`glPopMatrix` brings it back; `glPushAttrib` and `glPopAttrib` do the same for other state.");
    EXPECT_LESSON_SAYS("list_row", "`GL_COMPILE` does not run the commands; `GL_COMPILE_AND_EXECUTE` would also run them once, "
                                   "there and then.");
}

// ---- Pitfalls: In one driver

// Without actions, what ./demos run list_row saves is the picture after its own reshape to
// 649 x 50, repeated until the row is there: the first picture.
TEST(ListRowMends, RunWithoutActionsReshapesToTheFirstPicture)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW("list_row");
    const demo::Program &p = demo::program("list_row");
    ASSERT_FALSE(p.pictures.empty());
    const std::string first = p.pictures.front().actions;
    EXPECT_EQ(first.rfind("reshape ", 0), 0u) << first;
    EXPECT_NE(first.find("; until "), std::string::npos) << first;
    demo::Options o;
    o.executable = demo::programPath("demo_shot");
    o.argv0 = "demo_shot";
    const std::string out = "list_row-run-" + std::to_string(getpid()) + ".png";
    o.args = {"list_row", out};
    demo::App shot("demo_shot", demo::onThisGL(o));
    EXPECT_EQ(shot.waitExit(60), demo::exitedWith(0)) << shot.errors();
    Image img, committed;
    ASSERT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << shot.errors();
    unlink(out.c_str());
    ASSERT_TRUE(committed.load(demo::sourceDir() + "/docs/gallery/list_row-first.png"));
    EXPECT_EQ(img.width, p.width - 1);
    EXPECT_EQ(img.height, p.height);
    EXPECT_TRUE(demo::resemblesGalleryPicture(img, committed));
    EXPECT_LESSON_SAYS("list_row", "That command first makes a [reshape](glossary.md#expose-and-reshape) to " + std::to_string(img.width) + " x " +
                                       std::to_string(img.height) + " itself, so that the picture it saves is the first one");
    // The reshape is repeated until the pixel of "until" is red, the colour it has in the first picture.
    int ux = -1, uy = -1, ur = -1, ug = -1, ub = -1;
    std::istringstream(first.substr(first.find("; until ") + 8)) >> ux >> uy >> ur >> ug >> ub;
    ASSERT_TRUE(ux >= 0 && uy >= 0 && ux < committed.width && uy < committed.height) << first;
    EXPECT_EQ(ur, 255) << first;
    EXPECT_EQ(ug, 0) << first;
    EXPECT_EQ(ub, 0) << first;
    EXPECT_EQ(committed.at(ux, uy).r, 255);
    EXPECT_EQ(committed.at(ux, uy).g, 0);
    EXPECT_EQ(committed.at(ux, uy).b, 0);
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row` makes a reshape, which brings no expose, and repeats the reshape, up to "
                                   "five times, until pixel (" + std::to_string(ux) + ", " + std::to_string(uy) +
                                       ") is red as in the first picture.");
}

// ---- Questions

TEST(ListRowLesson, TheQuestionsWhereTheLineEndsAndWhatAnExposeShows)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 25;
    START(app, "list_row");
    Image wide = demo::act(app, "reshape 1000 50; until 6 31 255 0 0", app.settled());
    ASSERT_EQ(wide.width, 1000);
    const int line = lineRow(wide);
    ASSERT_TRUE(demo::pictureHolds(wide, line < 0, "the line reaches the right edge of the wide window"));
    int start = -1, end = -1;
    for (int row : {rowOf(wide, 0.5), rowOf(wide, 0.5) + 1}) {   // the line's row: red past the row's end
        int from = firstRed(wide, row, (int)((9 * 1.5 + 1) * perUnit));
        if (from < 0)
            continue;
        start = from;
        for (end = from; end + 1 < wide.width && red(wide.at(end + 1, row));)
            end++;
    }
    EXPECT_EQ(start, (int)(15 * perUnit));
    EXPECT_EQ(end, (int)(30 * perUnit) - 1);
    EXPECT_LESSON_SAYS("list_row", "Make the window " + std::to_string(wide.width) +
                                       " pixels wide, keeping its height: `./demos run list_row reshape 1000 50`");
    EXPECT_LESSON_SAYS("list_row", "It runs from pixel " + std::to_string(start) + " to pixel " + std::to_string(end) +
                                       ". The height still spans 2 units, so a unit is still 25 pixels and the window now shows x from 0 to " +
                                       num(1000 / perUnit, 3) + ": the whole line, x = " + num(start / perUnit, 3) + " to " +
                                       num((end + 1) / perUnit, 3) + ", fits");
    EXPECT_LESSON_SAYS("list_row", "its last pixel is " + std::to_string(end) + ", the one just before x = " +
                                       num(30, 3) + " (which falls at pixel " + std::to_string(end + 1) + ").");

    Image first = demo::act(app, "reshape 649 50; until 6 31 255 0 0", wide);
    Image exposed = demo::act(app, "expose", first);
    const int bottom = rowOf(exposed, 0.02);
    EXPECT_EQ(firstRed(exposed, bottom, 0), (int)(15 * perUnit));
    EXPECT_EQ(redRuns(exposed, bottom), 8);
    for (int row : {rowOf(exposed, 0.5), rowOf(exposed, 0.5) + 1})   // no line between the triangles
        EXPECT_EQ(redRuns(exposed, row), 8) << "row " << row;
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row reshape 649 50 expose`");
    EXPECT_LESSON_SAYS("list_row", "The first triangle starts at pixel 375 and 8 triangles show, the last cut at the right edge; there is no line");
    const double rowAt = firstRed(exposed, bottom, 0) / perUnit;   // where the first drawing left the origin
    EXPECT_LESSON_SAYS("list_row", "M * T(" + num(rowAt, 3) + "); the expose draws from there, so the row starts at x = " +
                                       num(rowAt, 3) + " and the line at x = " + num(2 * rowAt, 3) + ", pixel " +
                                       std::to_string((int)(2 * rowAt * perUnit)) + ", beyond the window's " +
                                       std::to_string(exposed.width) + " pixels");
}

} // namespace
