// docs/lessons/overlap_pick.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "../tools/gallery.h"
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there).
namespace overlap {
#include "../../selection/overlap_pick.cpp"
}

#include "lesson_selection_accum.h"
#include "lesson_picks.h"

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;
using demo::num;

namespace {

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

// ---- The maths

// The y flip, the pick box and the records: the picture counts rows from the bottom (yellow at
// row 15, cyan at row 185); a selection pass leaves the window as it was and answers with the
// named rectangles under the pointer; the pick matrix is a scale and a translation that glOrtho
// is multiplied on after, so a scene point goes through glOrtho and then the pick matrix; in the
// other order the scene is scaled and nothing is found at the centre; pickRects gives the old
// projection back.
TEST(OverlapPickRules, TheFlipThePickMatrixAndTheOrderOfTheMatrices)
{
    // When a record is written, and the pixels, are what this GL does.
    SKIP_OFF_THE_MEASURED_GL();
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
    const std::string r = num(region, 6), sel0 = num(sel[0].arg("size"), 6);
    EXPECT_EQ(sel[0].arg("size"), 512);
    EXPECT_LESSON_SAYS("overlap_pick", "narrows the projection to a " + r + " x " + r + " pixel box at the pointer");
    EXPECT_LESSON_SAYS("overlap_pick", "The window is " + num(w, 6) + " x " + num(h, 6) + " pixels and shows the scene x and y from " +
                                           num(o.arg("left"), 6) + " to " + num(o.arg("right"), 6) + ", so one scene unit is " +
                                           num(w / (o.arg("right") - o.arg("left")), 6) + " pixels. For a press at the centre, " +
                                           said(w / 2, h / 2) + ", window y is " + num(h, 6) + " - " + num(h / 2, 6) + " = " + num(h - h / 2, 6));
    EXPECT_EQ(o.arg("top") - o.arg("bottom"), o.arg("right") - o.arg("left"));
    EXPECT_LESSON_SAYS("overlap_pick",
                       "to normalised coordinates (" + num(ndcOf(o.arg("left")), 6) + " to " + num(ndcOf(o.arg("right")), 6) +
                           " across the window), and then the pick matrix blows the " + r + " x " + r +
                           " pixel box up to fill that whole range. For the press at " + said(152, 100) +
                           ", with the [viewport](glossary.md#viewport) (" + num(vp.back().arg("x"), 6) + ", " + num(vp.back().arg("y"), 6) +
                           ", " + num(w, 6) + ", " + num(h, 6) + "), it is a scale by " + num(w, 6) + " / " + r + " = " + num(sc[0].arg("x"), 6) +
                           " in x and in y, then a translation by (" + num(w, 6) + " - 2 x 152) / " + r + " = " + num(tr[0].arg("x"), 6) +
                           " in x and (" + num(h, 6) + " - 2 x " + num(h - 100, 6) + ") / " + r + " = " + num(tr[0].arg("y"), 6) + " in y");
    EXPECT_LESSON_SAYS("overlap_pick", "Window x " + num(left, 6) + " gives " + num(picked(left), 6) +
                                           " and " + num(right, 6) + " gives +" + num(picked(right), 6) + ": only what lies in the box x from " +
                                           num(left, 6) + " to " + num(right, 6) + " (and y from " + num(windowYAt(-1), 6) + " to " + num(windowYAt(1), 6) +
                                           ") survives the clipping, which cuts away whatever falls outside -1 to 1");
    EXPECT_LESSON_SAYS("overlap_pick", "(its pick matrix in a trace of a press at " + said(152, 100) +
                                           ", and the pixels of its start picture): the region is centred on a corner, two "
                                           "pixels right of yellow's edge, and its left side at " + num(left, 6) + " still reaches yellow's last column");
    EXPECT_LESSON_SAYS("overlap_pick", "A press at " + said(152, 100) + ", two pixels right of yellow's right edge, still finds yellow, since the box reaches " +
                                           num(reach, 6) + " pixels each way");
    EXPECT_LESSON_SAYS("overlap_pick", "A " + r + " x " + r + " box reaches " + num(reach, 6) + " pixels each way from it");
    EXPECT_LESSON_SAYS("overlap_pick", "Here " + sel0 + " words are far more than the three records of four words need");
    EXPECT_LESSON_SAYS("overlap_pick", "instead of " + sel0 + ".");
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
    EXPECT_LESSON_SAYS("overlap_pick", "The depth word Mesa writes for yellow is 715827840");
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
    EXPECT_LESSON_SAYS("overlap_pick", "Yellow lies at z = " + num(yellowZ, 6) + ". `glOrtho(" + num(back(m[0], m[12], -1), 6) + ", " +
                                           num(back(m[0], m[12], 1), 6) + ", " + num(back(m[5], m[13], -1), 6) + ", " + num(back(m[5], m[13], 1), 6) +
                                           ", " + num(-nearZ, 6) + ", " + num(-farZ, 6) + ")` puts the near plane at z = " + num(nearZ, 6) +
                                           " and the far plane at z = " + num(farZ, 6));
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
    EXPECT_EQ(num((float)exact / divisor, 6), printedDepth(buf[1]));
    EXPECT_NEAR(1 / windowDepth, 6, 1e-12);
    EXPECT_LESSON_SAYS("overlap_pick", "Mesa works the depth out in single precision, whose");
    EXPECT_LESSON_SAYS("overlap_pick", "The exact depth word depends on how the GL computes window depth: Mesa's single-precision "
                                       "arithmetic gives");
    EXPECT_LESSON_SAYS("overlap_pick", "arithmetic gives " + std::to_string(buf[1]) + " for 1/" + num(1 / windowDepth, 6) + ", not the " +
                                           fixed(exact, 1) + " of exact arithmetic. Printed to six digits, both are " +
                                           num((float)exact / divisor, 6));
}

// The name stack and the records: glInitNames empties the stack, glPushName(0) gives glLoadName
// an entry to replace, and glLoadName on an empty stack is an error; a record is written only
// when, after a hit, the name changes or selection ends, so the records follow the drawing (far
// to near here); the depth words run from 0 at the near plane towards 4294967295 at the far one.
TEST(OverlapPickRules, TheNameStackAndWhenARecordIsWritten)
{
    // When a record is written, and the pixels, are what this GL does.
    SKIP_OFF_THE_MEASURED_GL();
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

// The depth word of a flat triangle at eye z under the current projection, in selection mode.
GLuint depthWordAt(float z)
{
    GLuint buffer[16] = {0};
    glSelectBuffer(16, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    glBegin(GL_TRIANGLES);
    glVertex3f(1, 1, z);
    glVertex3f(2, 1, z);
    glVertex3f(1, 2, z);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 1) << "z " << z;
    EXPECT_EQ(buffer[1], buffer[2]) << "a flat triangle, z " << z;
    return buffer[1];
}

void loadProjection(void (*view)())
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The window depth is the distance from the near plane over the distance from near to far,
// -z being how far a point lies in front of the eye: the words of both picking programs' views
// at the programs' depths and between them; on the far plane itself the word wraps to 0.
TEST(DepthWordMends, AWindowDepthIsTheDistanceFromTheNearPlaneOverTheSpan)
{
    SKIP_OFF_THE_MEASURED_GL();
    glViewport(0, 0, kWindowSide, kWindowSide);
    struct View {
        const char *page;
        void (*load)();
        double near, far;
        std::vector<float> zs;
    } views[] = {
        {"overlap_pick", [] { glOrtho(0, 8, 0, 8, -0.5, 2.5); }, -0.5, 2.5, {0.0f, -1.0f, -2.0f, 0.25f}},
        {"board_pick", [] { gluOrtho2D(0.0, 3.0, 0.0, 3.0); }, -1.0, 1.0, {0.0f, 0.5f, -0.5f}},
    };
    for (const View &v : views) {
        loadProjection(v.load);
        for (float z : v.zs) {
            const double depth = (-z - v.near) / (v.far - v.near);
            EXPECT_NEAR(depthWordAt(z) / 4294967295.0, depth, 1e-6) << v.page << ", z " << z;
        }
    }
    loadProjection(views[0].load);
    EXPECT_EQ(depthWordAt(-1.0f), 2147483648u) << "cyan, at z = -1: depth 1/2";
    EXPECT_EQ((1 - (-0.5)) / (2.5 - (-0.5)), 0.5);
    EXPECT_LESSON_SAYS("overlap_pick", "The first 0 of that fraction is -z, yellow's distance in front of the eye: under glOrtho, with "
                                       "the default depth range, a window depth is "
                                       "(-z - near) / (far - near), the distance from the near plane over the distance from near to "
                                       "far, so cyan, at z = -1, lies at (1 - (-0.5)) / (2.5 - (-0.5)) = 1/2.");
    EXPECT_LESSON_SAYS("board_pick", "The first 0 of that fraction is -z, how far the squares lie in front of the eye, which looks down "
                                     "-z: under gluOrtho2D, as under glOrtho, with the default depth range, a window depth is (-z - near) / (far - near), the distance from the near plane over the "
                                     "distance from near to far.");
    // The near plane gives 0, the far one is approached from below and, reached, written as 0.
    EXPECT_EQ(depthWordAt(0.5f), 0u) << "on the near plane";
    EXPECT_GT(depthWordAt(-2.497f), 4290000000u) << "0.999 of the way to the far plane";
    EXPECT_EQ(depthWordAt(-2.5f), 0u) << "on the far plane";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_LESSON_SAYS("overlap_pick", "In a hit record GL writes each depth as an unsigned 32-bit word (a depth word), from 0 at the "
                                       "near plane rising towards 4294967295 at the far one; Mesa 22.3 writes a depth on the far "
                                       "plane itself as 0 (see [depth word](glossary.md#depth-word)).");
}

// ---- Experiments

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
    EXPECT_LESSON_SAYS("overlap_pick", "The box is now " + num(region, 6) + " x " + num(region, 6) +
                                           ", but centred on the pointer's pixel corner (see the maths): a press at " +
                                           said(presses[0].x, presses[0].y) + " reports yellow and cyan");
    EXPECT_LESSON_SAYS("overlap_pick", "since the box, x from " + num(edge(t1, -1), 6) + " to " + num(edge(t1, 1), 6) +
                                           ", straddles yellow's last column and cyan's first");
    EXPECT_LESSON_SAYS("overlap_pick", "In this variant a press at " + said(presses[1].x, presses[1].y) + " makes a box from x " +
                                           num(edge(t2, -1), 6) + " to " + num(edge(t2, 1), 6) + ", which misses yellow");
    EXPECT_LESSON_SAYS("overlap_pick", "a " + num(region, 6) + " x " + num(region, 6) + " box reaches half a pixel each way and so straddles the corner");
    EXPECT_LESSON_SAYS("overlap_pick", "even a " + num(region, 6) + " x " + num(region, 6) + " box reaches into the neighbouring");
    // pick-after-ortho: glOrtho first, then the pick matrix of the centre, which only scales.
    const std::vector<Call> &after = presses[2].calls;
    Call s3 = only(after, "glScale"), t3 = only(after, "glTranslate");
    ASSERT_FALSE(demo::callsNamed(after, "glOrtho").empty());
    Call o = demo::callsNamed(after, "glOrtho").back();   // the pick's, after reshape's
    auto at = [&](const Call &c) { return std::find_if(after.begin(), after.end(), [&](const Call &x) { return x.text == c.text; }); };
    EXPECT_LT(at(o), at(s3)) << "glOrtho comes before the pick matrix";
    EXPECT_EQ(t3.arg("x"), 0.0);
    EXPECT_EQ(t3.arg("y"), 0.0);
    const std::string r3 = num(w / s3.arg("x"), 6);
    EXPECT_LESSON_SAYS("overlap_pick", "its translation is " + num(t3.arg("x"), 6) + ", so it scales the scene by " + num(s3.arg("x"), 6) +
                                           " about the scene's corner " + said(o.arg("left"), o.arg("bottom")) + " instead of blowing the " +
                                           r3 + " x " + r3 + " box up. The view volume's " + num(o.arg("left"), 6) + " to " + num(o.arg("right"), 6) +
                                           " then holds only the scene from " + num(o.arg("left"), 6) + " to " + num(o.arg("right"), 6) + " / " +
                                           num(s3.arg("x"), 6) + " = " + num(o.arg("right") / s3.arg("x"), 6) + " in x and in y");
    EXPECT_NE(presses[2].report.find("hits = 0"), std::string::npos) << presses[2].report;
    // small-buffer: the buffer's size, too small for the centre's records.
    Call b = only(presses[3].calls, "glSelectBuffer");
    EXPECT_NE(presses[3].report.find("hits = -1"), std::string::npos) << presses[3].report;
    EXPECT_LESSON_SAYS("overlap_pick", "**small-buffer**: make `BUFSIZE` " + num(b.arg("size"), 6) + " instead of");
    EXPECT_LESSON_SAYS("overlap_pick", "Give a buffer of " + num(b.arg("size"), 6) + " words instead of");
    EXPECT_LESSON_SAYS("overlap_pick", "fits in the " + num(b.arg("size"), 6) + " words");
    const std::string hits = presses[3].report.substr(0, presses[3].report.find('\n'));
    EXPECT_CAPTION_SAYS(experimentCaption("overlap_pick", "small-buffer"),
                        "a selection buffer of " + num(b.arg("size"), 6) + " words: the picture is the start's; a press at the centre reports " +
                            hits + " and no record");
}

INSTANTIATE_TEST_SUITE_P(Presses, LessonReport, ::testing::Values(
    ReportCase{"overlapCentre", "overlap_pick", 0, 0, 100, 100, "A press at the centre, (100, 100), prints"},
    ReportCase{"overlapBesideYellow", "overlap_pick", 0, 0, 152, 100,
               "A press at (152, 100), two pixels right of yellow's right edge"},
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
    // The questions.
    ReportCase{"overlapNearTheBottom", "overlap_pick", 0, 0, 100, 185, "Yellow alone, the y flip at work (window y 15)", "", "", false,
               "1. Predict what a press at"},
    ReportCase{"overlapLeftOfYellow", "overlap_pick", 0, 0, 40, 100, "only magenta, at the back, is there", "", "", false,
               "2. Predict what a press at"},
    ReportCase{"overlapSmallBufferOneRecord", "overlap_pick", 0, 0, 40, 100,
               "One record of four words fits in the 5 words, so nothing overflows", "small-buffer", "", false,
               "3. With the small-buffer variant, predict what the same press at"}),
    [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.id); });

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

// ---- In core-profile GL

INSTANTIATE_TEST_SUITE_P(Presses, ColourIdPick, ::testing::Values(
    ColourIdCase{"overlapCentre", "overlap_pick", 100, 100, demo::Rgb{255, 255, 0}, 3, "",
                 "so a press at the centre gives yellow alone, where selection reports all three"},
    ColourIdCase{"overlapCyansFirstColumn", "overlap_pick", 150, 100, demo::Rgb{0, 255, 255}, 2, "",
                 "a press on cyan's first column, where selection reports yellow too (even with the pick-1x1 box), "
                 "gives cyan alone"}),
    [](const ::testing::TestParamInfo<ColourIdCase> &i) { return std::string(i.param.id); });

// ---- Questions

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
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 40 is scene x " + num(sceneX, 6) + ", left of yellow (from " + num(rects[0].x0, 6) +
                                           ") and cyan (from " + num(rects[1].x0, 6) + ")");
    GLuint buf[512], small[5];
    GLint hits = selectRects(GL_SELECT, buf, 512, true, 5.0, 40, 100);
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[3], 3u) << "magenta";
    ASSERT_EQ(selectRects(GL_SELECT, small, 5, true, 5.0, 40, 100), hits);
    EXPECT_TRUE(std::equal(small, small + 4, buf)) << "the same record";
    EXPECT_LESSON_SAYS("overlap_pick", "the report is the unchanged program's: hits = " + std::to_string(hits) + ", " + rects[buf[3] - 1].name);
}

} // namespace
