// docs/lessons/shaded_triangle.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
// shaded_triangle's 500 x 500 window shows 0 to 30 both ways.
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

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way.
#define main program_main
namespace shaded_triangle_src {
#include "../../shading/shaded_triangle.cpp"
}
#undef main

#include "lesson_shading.h"
#include "lesson_probes.h"

using demo::App;
using demo::Call;
using demo::Image;
using demo::Rgb;
using demo::fixed;
using demo::num;

namespace {

// The glOrtho a run called for a window w x h: the first after the glViewport of that size.
const Call *orthoFor(const std::vector<Call> &calls, int w, int h)
{
    bool sized = false;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            sized = c.arg("width") == w && c.arg("height") == h;
        if (sized && c.name == "glOrtho")
            return &c;
    }
    ADD_FAILURE() << "no glOrtho after a glViewport of " << w << " x " << h;
    return nullptr;
}

// The triangle's corners, (5, 5) red, (25, 5) green and (5, 25) blue, and the mixture at a scene
// point as the weights give it.
Rgb mixtureAt(double x, double y)
{
    double b = (x - 5) / 20, c = (y - 5) / 20;
    return demo::rgb(1 - b - c, b, c);
}

// The scene point at the centre of pixel (column, row from the top) of a window `height` tall,
// `perUnit` pixels a unit.
void sceneAt(int column, int row, int height, double perUnit, double *x, double *y)
{
    *x = (column + 0.5) / perUnit;
    *y = (height - 1 - row + 0.5) / perUnit;
}

// ---- The idea

// GLUT's loop, not the program's: a program that has drawn sleeps in GLUT's wait for events,
// and GLUT calls its display again when the window needs it.
TEST(ShadedTriangleRules, GlutRunsTheLoopAndCallsDisplay)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "shaded_triangle");
    demo::Image drawn = app.settled();
    EXPECT_TRUE(app.idle()) << "the program, having drawn, waits in GLUT's loop";
    // A fill in a colour the program never draws, with an expose: only a new call of display
    // paints over it.
    const Rgb fill{1, 2, 3};
    app.fill(fill, true);
    demo::Image redrawn = app.waitPicture([&](const demo::Image &img) { return img.count([&](Rgb p) { return p == fill; }) == 0; },
                                          "display called again over the filled window");
    EXPECT_EQ(redrawn.count([&](Rgb p) { return p == fill; }), 0);
    EXPECT_LE(redrawn.diff(drawn), 2) << "the same triangle, drawn again";
    EXPECT_LESSON_SAYS("shaded_triangle", "With GLUT a program does not run a loop of its own.");
}

// The program's triangle drawn in this window by its own functions; GL mixes the corner colours
// with the barycentric weights of each pixel's centre, within a level.
TEST(ShadedTriangleRules, GLMixesTheCornersWithTheBarycentricWeights)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    shaded_triangle_src::init();
    shaded_triangle_src::reshape(kSize, kSize);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0 / 30, 1e-7) << "gluOrtho2D(0, 30, 0, 30): x_ndc = 2 x / 30 - 1";
    EXPECT_NEAR(m[12], -1.0, 1e-7);
    shaded_triangle_src::display();
    const double unit = kSize / 30.0;
    int checked = 0;
    for (int col = 90; col < 400; col += 37)
        for (int row = 100; row < 410; row += 41) {
            // The pixel's centre in world units (GL's rows from the bottom: row j from the top is 499 - j).
            const double x = (col + 0.5) / unit, y = (kSize - 1 - row + 0.5) / unit;
            const double b = (x - 5) / 20, c = (y - 5) / 20, a = 1 - b - c;
            if (a < 0.01 || b < 0.01 || c < 0.01)
                continue;
            EXPECT_TRUE(demo::near(pixel(col, row), demo::rgb(a, b, c), 1)) << "pixel " << col << ", " << row;
            checked++;
        }
    EXPECT_GT(checked, 20);
    EXPECT_LESSON_SAYS("shaded_triangle", "With `glShadeModel(GL_SMOOTH)`, GL gives every pixel of it a mixture of the three corner "
                                          "colours, weighted by how near the pixel is to each corner.");
    EXPECT_LESSON_SAYS("shaded_triangle", "These weights (barycentric coordinates) are what GL uses to mix the corner colours:");
}

// ---- The maths: From the scene to the window

// The numbers of "The maths" as the program hands them to GL: its projection at three window
// shapes, its viewport, and its corners and their colours, read from a trace of a run; the
// mapping to normalised device coordinates as GL's own matrix for that projection gives it.
TEST(ShadedTriangleLesson, TheTracedCallsGiveTheMappingAndTheWeights)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int size = 500;
    std::vector<Call> calls = demo::traceRun("shaded_triangle", [&](App &app) {
        app.resize(2 * size, size);
        app.resize(size, 2 * size);
    });
    const std::vector<Call> viewports = demo::callsNamed(calls, "glViewport");
    ASSERT_FALSE(viewports.empty());
    const Call &vp = viewports.front();
    const int w = (int)vp.arg("width"), h = (int)vp.arg("height");
    const Call *square = orthoFor(calls, size, size), *wide = orthoFor(calls, 2 * size, size),
               *tall = orthoFor(calls, size, 2 * size);
    ASSERT_TRUE(square && wide && tall);
    const double l = square->arg("left"), r = square->arg("right"), b = square->arg("bottom"), t = square->arg("top");
    EXPECT_EQ(l, b);
    EXPECT_EQ(r, t);
    const double perUnit = w / (r - l);
    EXPECT_LESSON_SAYS("shaded_triangle", "The " + std::to_string(w) + " x " + std::to_string(h) + " window shows " + num(l, 3) +
                                              " to " + num(r, 3) + " in both directions, so a unit is " + fixed(perUnit, 1) + " pixels.");
    EXPECT_LESSON_SAYS("shaded_triangle", "The triangle is given in the scene's own numbers, " + num(l, 3) + " to " + num(r, 3) +
                                              " both ways.");

    // GL's matrix for that projection: x_ndc = m0 x + m12.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(l, r, b, t, square->arg("zNear"), square->arg("zFar"));
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const double lo = m[0] * l + m[12], hi = m[0] * r + m[12];
    EXPECT_LESSON_SAYS("shaded_triangle", "`gluOrtho2D(" + num(l, 3) + ", " + num(r, 3) + ", " + num(b, 3) + ", " + num(t, 3) +
                                              ")` sets maps " + num(l, 3) + " to " + num(r, 3) + " onto " + num(lo, 3) + " to " +
                                              num(hi, 3) + ", GL's [normalised device coordinates](glossary.md#normalised-device-coordinates): x_ndc = " + num(m[0] * (r - l), 3) +
                                              " x / " + num(r - l, 3) + " - " + num(-m[12], 3) + ", and y alike.");
    EXPECT_LESSON_SAYS("shaded_triangle", "The viewport, `glViewport(" + num(vp.arg("x"), 3) + ", " + num(vp.arg("y"), 3) + ", " +
                                              std::to_string(w) + ", " + std::to_string(h) + ")`, stretches " + num(lo, 3) + " to " +
                                              num(hi, 3) + " over the window's " + std::to_string(w) + " pixels: x_w = (x_ndc + " +
                                              num(-lo, 3) + ") * " + std::to_string(w) + " / " + num(hi - lo, 3) + " = x * " +
                                              std::to_string(w) + " / " + num(r - l, 3) +
                                              ", counted from the window's left edge, and y_w = y * " + std::to_string(h) + " / " +
                                              num(t - b, 3) + ", counted from its bottom edge. So a unit is " + std::to_string(w) +
                                              " / " + num(r - l, 3) + " = " + fixed(perUnit, 1) + " pixels both ways.");
    EXPECT_LESSON_SAYS("shaded_triangle", "row j = " + std::to_string(h - 1) + " - floor(y_w).");
    EXPECT_LESSON_SAYS("shaded_triangle", "row j from the top is GL's row " + std::to_string(h - 1) + " - j here.");

    // The fit: the shorter side spans the given bounds, the longer one gets the room.
    const double wideRight = wide->arg("right"), tallTop = tall->arg("top");
    EXPECT_EQ(wide->arg("left"), l);
    EXPECT_EQ(wide->arg("bottom"), b);
    EXPECT_EQ(wide->arg("top"), t);
    EXPECT_EQ(tall->arg("bottom"), b);
    EXPECT_EQ(wideRight, r * 2);
    EXPECT_EQ(tallTop, t * 2);
    EXPECT_LESSON_SAYS("shaded_triangle", "In a square window it shows exactly " + num(l, 3) + " to " + num(r, 3) +
                                              " both ways. In a window that is not square, the shorter side still spans " +
                                              num(b, 3) + " to " + num(t, 3) +
                                              " and the longer one is given the extra room: each bound of the longer direction is "
                                              "multiplied by the long side over the short one, so a bound of " + num(l, 3) + " stays " +
                                              num(wide->arg("left"), 3) + ". In a " + std::to_string(2 * size) + " x " +
                                              std::to_string(size) + " window the view shows x from " + num(wide->arg("left"), 3) +
                                              " to " + num(wideRight, 3) + " and y from " + num(wide->arg("bottom"), 3) + " to " +
                                              num(wide->arg("top"), 3) + ", so a unit is still " + fixed(2 * size / (wideRight - l), 1) +
                                              " pixels both ways: the triangle keeps its shape and its pixels at the lower left, and "
                                              "the right half of the window stays black. Without the fit, `gluOrtho2D(" + num(l, 3) +
                                              ", " + num(r, 3) + ", " + num(b, 3) + ", " + num(t, 3) +
                                              ")` would stretch the triangle to twice its width. In a " + std::to_string(size) + " x " +
                                              std::to_string(2 * size) + " window y runs from " + num(tall->arg("bottom"), 3) + " to " +
                                              num(tallTop, 3) + " and the triangle sits at the bottom");

    // The corners and their colours: red, green, blue, a right angle at the red one.
    const std::vector<Call> vertices = demo::callsNamed(calls, "glVertex2f"), colours = demo::callsNamed(calls, "glColor3f");
    ASSERT_GE(vertices.size(), 3u);
    ASSERT_GE(colours.size(), 3u);
    const char *names[] = {"red", "green", "blue"};
    for (int k = 0; k < 3; k++)
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ(colours[k].arg(std::string(ch == 0 ? "red" : ch == 1 ? "green" : "blue")), ch == k ? 1.0 : 0.0)
                << names[k] << " corner";
    auto x = [&](int k) { return vertices[k].arg("x"); };
    auto y = [&](int k) { return vertices[k].arg("y"); };
    EXPECT_EQ(y(1), y(0));
    EXPECT_EQ(x(2), x(0));
    EXPECT_EQ(x(1) - x(0), y(2) - y(0)) << "legs of one length";
    auto at = [&](int k) { return "(" + num(x(k), 3) + ", " + num(y(k), 3) + ")"; };
    EXPECT_LESSON_SAYS("shaded_triangle", "Here A = " + at(0) + " is red, B = " + at(1) + " green and C = " + at(2) +
                                              " blue, a right angle at A with legs of " + num(x(1) - x(0), 3) +
                                              ", so the weights are simple: ``` b = (x - " + num(x(0), 3) + ") / " +
                                              num(x(1) - x(0), 3) + " c = (y - " + num(y(0), 3) + ") / " + num(y(2) - y(0), 3) +
                                              " a = 1 - b - c ```");
}

// GL's rows count from the bottom, a picture's from the top: the program's corner A, at window
// height 83.3, is GL's row 83 and row 416 of the window's picture.
TEST(ShadedTriangleRules, GLCountsRowsFromTheBottom)
{
    SKIP_OFF_THE_MEASURED_GL();
    START(app, "shaded_triangle");
    const demo::Image shown = app.settled();
    freshState();
    shaded_triangle_src::init();
    shaded_triangle_src::reshape(kSize, kSize);
    shaded_triangle_src::display();
    unsigned char gl[3] = {0, 0, 0};
    glReadPixels(84, 84, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, gl);   // GL's row 84, from the bottom
    EXPECT_GT(gl[0], 240) << "near corner A, red";
    EXPECT_TRUE(demo::near(shown.at(84, 499 - 84), Rgb{gl[0], gl[1], gl[2]}, 1)) << "the same pixel is row 415 from the top";
    EXPECT_LESSON_SAYS("shaded_triangle", "GL counts rows from the bottom, a window picture (and every pixel this project names) from "
                                          "the top: row j = 499 - floor(y_w).");
    EXPECT_LESSON_SAYS("shaded_triangle", "GL counts window rows from the bottom, a window picture and the window system's pointer from "
                                          "the top: row j from the top is GL's row 499 - j here.");
}

// Two triangles that share an edge, each added at half: every pixel of the square gets exactly
// one of them, those whose centre lies on the shared edge too.
TEST(ShadedTriangleRules, ACentreOnASharedEdgeIsDrawnOnce)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0, kSize, 0, kSize);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_TRIANGLES);   // the diagonal from (100, 100) to (400, 400) passes through pixel centres
    glVertex2f(100, 100);
    glVertex2f(400, 100);
    glVertex2f(400, 400);
    glVertex2f(100, 100);
    glVertex2f(400, 400);
    glVertex2f(100, 400);
    glEnd();
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    std::vector<unsigned char> px = backBuffer();
    int once = 0, other = 0;
    for (int y = 100; y < 400; y++)
        for (int x = 100; x < 400; x++) {
            const unsigned char v = px[3 * (y * kSize + x)];
            (v == 128 || v == 127 ? once : other)++;
        }
    EXPECT_EQ(once, 300 * 300);
    EXPECT_EQ(other, 0) << "no pixel twice, none left out";
    EXPECT_LESSON_SAYS("shaded_triangle", "GL draws a centre on an edge for only one of the two triangles that could share that edge: "
                                          "here it leaves them out.");
}

// ---- The maths: The mixture

TEST(ShadedTriangleLesson, TheCentroidIsAThirdOfEachCorner)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 500 / 30.0, centroid = (5 + 25 + 5) / 3.0;
    EXPECT_LESSON_SAYS("shaded_triangle", "a unit is " + fixed(perUnit, 1) + " pixels");
    EXPECT_LESSON_SAYS("shaded_triangle", "is (" + fixed(centroid, 2) + ", " + fixed(centroid, 2) + "): x_w = y_w = " +
                                              fixed(centroid * perUnit, 1));
    const double weight = (centroid - 5) / 20;   // b and c, the mixture's weights there
    EXPECT_LESSON_SAYS("shaded_triangle", "At the centroid b = c = 1/" + num(1 / weight, 3) + ", so a = 1/" +
                                              num(1 / (1 - 2 * weight), 3) + " too");
    EXPECT_LESSON_SAYS("shaded_triangle", "255 / 20 = " + fixed(255 / 20.0, 2) + " [levels](glossary.md#level) a unit");
    const int px = (int)(centroid * perUnit), py = 500 - 1 - (int)(centroid * perUnit);
    EXPECT_LESSON_SAYS("shaded_triangle", "so column " + std::to_string(px) + " and row 499 - " + std::to_string(px) +
                                              " = " + std::to_string(py));
    EXPECT_LESSON_SAYS("shaded_triangle", "Pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is the centroid's pixel");

    START(app, "shaded_triangle");
    Image img = app.settled();
    double x, y;
    sceneAt(px, py, 500, perUnit, &x, &y);
    EXPECT_TRUE(demo::colourAt(img, px, py, mixtureAt(x, y)));
    const Rgb said{85, 85, 85};
    EXPECT_TRUE(demo::colourAt(img, px, py, said, demo::kExact)) << "the lesson's figure";
    EXPECT_LESSON_SAYS("shaded_triangle", "each channel is 255 / 3 = " + std::to_string(said.r));
    EXPECT_LESSON_SAYS("shaded_triangle", "the program shows " + demo::str(said) + " there");
    EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is " + demo::str(said) + " on Mesa 22.3 and on Mesa 25 alike");
    EXPECT_LESSON_SAYS("shaded_triangle", "grey " + demo::str(said) + " at the centroid");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("shaded_triangle", "start"), "grey " + demo::str(said) + " at the centroid");
}

// ---- The key calls

// A single-buffered program's picture goes out with glFlush: shaded_triangle calls it after its
// drawing, and its window shows the triangle without a swap.
TEST(ShadedTriangleRules, ItsDrawingGoesOutWithGlFlush)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Image shown;
    std::vector<demo::Call> calls = demo::traceRun("shaded_triangle", [&](demo::App &app) { shown = app.settled(); });
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(demo::callsNamed(calls, "glXSwapBuffers").empty());
    // In every drawing the flush comes after the triangle's glEnd, before the next glClear.
    bool drawn = false;
    int flushed = 0;
    for (const demo::Call &c : calls) {
        if (c.name == "glEnd")
            drawn = true;
        if (c.name == "glFlush" && drawn) {
            flushed++;
            drawn = false;
        }
        if (c.name == "glClear") {
            EXPECT_FALSE(drawn) << "a drawing left without glFlush";
        }
    }
    EXPECT_GE(flushed, 1);
    EXPECT_GT(shown.at(84, 415).r, 240) << "the triangle shown";
    EXPECT_LESSON_SAYS("shaded_triangle", "GL may hold drawing commands back to carry them out in bulk; `glFlush` sends them on their "
                                          "way, so that the drawing is finished and shown in finite time.");
    EXPECT_LESSON_SAYS("shaded_triangle", "A single-buffered program must end its drawing with `glFlush` (or `glFinish`); GL is free "
                                          "to keep commands queued until then.");
}

// A fresh context starts with smooth shading; the colour given before a vertex goes with it,
// and one given after the last vertex colours nothing.
TEST(ShadedTriangleRules, TheColourBelongsToTheVertexGivenAfterIt)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    const int first = glutGetWindow();
    const int fresh = glutCreateWindow("fresh");
    GLint model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &model);
    glutDestroyWindow(fresh);
    glutSetWindow(first);
    EXPECT_EQ(model, GL_SMOOTH) << "GL's default";
    auto draw = [](bool colourAfter) {
        freshState();
        shaded_triangle_src::reshape(kSize, kSize);
        glBegin(GL_TRIANGLES);
        glColor3f(1, 0, 0);
        glVertex2f(5, 5);
        glColor3f(0, 1, 0);
        glVertex2f(25, 5);
        glVertex2f(5, 25);   // no colour of its own: it takes the green along
        if (colourAfter)
            glColor3f(1, 1, 1);
        glEnd();
        return backBuffer();
    };
    const std::vector<unsigned char> plain = draw(false), after = draw(true);
    EXPECT_TRUE(plain == after) << "a colour after the last vertex colours nothing";
    EXPECT_TRUE(demo::near(pixel(90, 110), Rgb{0, 255, 0}, 15)) << "near the third corner green, as the second: " << demo::str(pixel(90, 110));
    EXPECT_LESSON_SAYS("shaded_triangle", "Smooth shading, which is GL's default too; it is set so you can see where to change it.");
    EXPECT_LESSON_SAYS("shaded_triangle", "Each `glColor3f` sets the current colour, and the next `glVertex2f` takes it along: the "
                                          "colour belongs to the vertex given after it.");
    EXPECT_LESSON_SAYS("shaded_triangle", "A `glColor3f` after the last `glVertex2f` colours nothing in this triangle.");
}

// ---- Pictures

// The picture `./demos run NAME ACTION...` saves (demo_shot, the tool behind it), and what it
// printed.
Image shot(const std::string &name, const std::vector<std::string> &actions, std::string *printed = nullptr)
{
    const std::string out = "shaded_triangle-run-" + name + "-" + std::to_string(getpid()) + ".png";
    demo::Options o;
    o.executable = demo::programPath("demo_shot");
    o.argv0 = "demo_shot";
    o.args = {name, out};
    o.args.insert(o.args.end(), actions.begin(), actions.end());
    demo::App run("demo_shot", demo::onThisGL(o));
    EXPECT_EQ(run.waitExit(60), demo::exitedWith(0)) << run.errors();
    Image img;
    EXPECT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << run.errors();
    unlink(out.c_str());
    if (printed)
        *printed = run.output();
    return img;
}

// The gallery's start picture is the one a redraw gives, as `./demos run shaded_triangle expose`
// saves it; the plain run saves the first frame, which is the same picture give or take a level,
// with the same grey at the centroid.
TEST(ShadedTriangleMends, ThePictureIsTheRedrawsAndTheFirstFrameALevelFromIt)
{
    SKIP_OFF_THE_MEASURED_GL();
    Image gallery;
    ASSERT_TRUE(gallery.load(demo::sourceDir() + "/docs/gallery/shaded_triangle-start.png"));
    const Image redrawn = shot("shaded_triangle", {"expose"}), first = shot("shaded_triangle", {});
    ASSERT_FALSE(redrawn.empty());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(redrawn.diff(gallery, 0), 0) << "the expose run saves the gallery's picture";
    EXPECT_EQ(first.diff(gallery, 1), 0) << "the first frame within a level of it";
    const int cx = 194, cy = 305;   // the centroid (11.67, 11.67): x_w = 194.4, 499 - y_w = 305.6
    EXPECT_TRUE(demo::colourAt(gallery, cx, cy, Rgb{85, 85, 85}, demo::kExact));
    EXPECT_TRUE(demo::colourAt(first, cx, cy, Rgb{85, 85, 85}, demo::kExact));
    EXPECT_LESSON_SAYS("shaded_triangle", "This picture is taken after a redraw, as `./demos run shaded_triangle expose` saves it.");
    EXPECT_LESSON_SAYS("shaded_triangle", "`./demos run shaded_triangle` alone saves the window's very first frame, which llvmpipe "
                                          "may draw a level apart from every later redraw in one block of pixels: the same "
                                          "triangle, the same centroid.");
}

// ---- Pitfalls: In GL itself

// Under a perspective view the mixture is even across the surface: a floor from black at its
// near edge to white at its far one is grey where its middle lands, not half-way up the screen.
TEST(ShadedTriangleRules, APerspectiveViewMixesAcrossTheSurface)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    GLint hint = 0;
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(hint, GL_DONT_CARE);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60, 1, 1, 20);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_QUADS);
    glColor3f(0, 0, 0);
    glVertex3f(-1, -1, -2);
    glVertex3f(1, -1, -2);
    glColor3f(1, 1, 1);
    glVertex3f(1, -1, -10);
    glVertex3f(-1, -1, -10);
    glEnd();
    GLdouble model[16], projection[16], wx, wy, wz, nearY, farY;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(0, -1, -6, model, projection, viewport, &wx, &wy, &wz);
    gluProject(0, -1, -2, model, projection, viewport, &wx, &nearY, &wz);
    gluProject(0, -1, -10, model, projection, viewport, &wx, &farY, &wz);
    const int middle = kSize - 1 - (int)wy, halfway = kSize - 1 - (int)((nearY + farY) / 2);
    EXPECT_TRUE(demo::near(pixel(250, middle), Rgb{128, 128, 128}, 4)) << demo::str(pixel(250, middle));
    EXPECT_LT(pixel(250, halfway).r, 80) << "half-way up the screen, nearer than the surface's middle, is still dark";
    EXPECT_LESSON_SAYS("shaded_triangle", "Under a [perspective](glossary.md#orthographic-and-perspective) view GL usually corrects it "
                                          "for depth (`GL_PERSPECTIVE_CORRECTION_HINT`), so the mixture is even across the surface, "
                                          "not across the screen.");
}

// ---- In core-profile GL

// llvmpipe may draw a window's first frame of shaded_triangle a level away from every later
// redraw, in one block of pixels: launched until two first frames were not the redraw's picture
// (measured: every launch on an idle machine; under load some are), at most 8 times, each is
// within a level of the redraw that follows, and those that are not the same differ in the
// same pixels.
TEST(ShadedTriangleRules, LlvmpipeMayDrawAFirstFrameALevelAway)
{
    SKIP_OFF_THE_MEASURED_GL();
    int levelAway = 0, pixels = 0;
    for (int launch = 0; launch < 8 && levelAway < 2; launch++) {
        START(app, "shaded_triangle");
        const demo::Image first = app.settled();
        const Rgb fill{1, 2, 3};   // a colour the program never draws: only a redraw replaces it
        app.fill(fill, true);
        const demo::Image redrawn = app.waitPicture(
            [&](const demo::Image &img) { return img.count([&](Rgb c) { return c == fill; }) == 0; }, "a redraw over the filled window");
        EXPECT_EQ(redrawn.diff(first, 1), 0) << "launch " << launch << ": more than a level away";
        if (const int n = redrawn.diff(first, 0); n > 0) {
            EXPECT_TRUE(pixels == 0 || pixels == n) << "the same block every time";
            levelAway++;
            pixels = n;
        }
        demo::expectCleanEscape(app);
    }
    EXPECT_GT(levelAway, 0) << "every first frame was the redraw's picture";
    EXPECT_LESSON_SAYS("shaded_triangle", "llvmpipe may draw a window's very first frame a level apart from every later redraw, in one "
                                          "block of pixels");
    EXPECT_LESSON_SAYS("shaded_triangle", "in one block of pixels (" + std::to_string(pixels) + " pixels here)");
}

// ---- Questions

// The frame: the window main asks for, its title, the mapping from the scene to pixels and the
// pixels it covers, the fit to a window that is not square, and Esc.
TEST(ShadedTriangleLesson, TheFrameMapsTheSceneToThePixelsTheLessonNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int size = 500;
    const double perUnit = size / 30.0;
    demo::Options o;
    o.argv0 = "a_triangle_by_another_name";   // the window is found by this title, or not at all
    START(app, "shaded_triangle", o);
    EXPECT_LESSON_SAYS("shaded_triangle", "titled with `argv[0]`, the name the program was started by");
    Image start = app.settled();
    ASSERT_EQ(start.width, size);
    ASSERT_EQ(start.height, size);
    EXPECT_LESSON_SAYS("shaded_triangle", "asks for 500 x 500 pixels");
    const demo::Point origin = app.windowOrigin();   // where the window's top-left corner landed
    EXPECT_EQ(origin.x, origin.y) << "the same distance from the screen's left and top edges";
    EXPECT_LESSON_SAYS("shaded_triangle", "x 500 pixels and `glutInitWindowPosition` for the top-left corner " +
                                              std::to_string(origin.x) + " pixels from the screen's left and top edges");

    // The corners, step by step: window units, then the pixel.
    struct Corner {
        const char *name;
        double x, y;
    };
    const Corner corners[] = {{"red", 5, 5}, {"green", 25, 5}, {"blue", 5, 25}};
    for (const Corner &c : corners) {
        double xw = c.x * perUnit, yw = c.y * perUnit;
        EXPECT_LESSON_SAYS("shaded_triangle", std::string(c.name) + " (" + num(c.x, 3) + ", " + num(c.y, 3) + ") -> (" +
                                                  fixed(xw, 1) + ", " + fixed(yw, 1) + ") -> pixel (" +
                                                  std::to_string((int)xw) + ", " + std::to_string(size - 1 - (int)yw) + ")");
    }

    // A pixel is drawn where its centre lies strictly inside: x_w > 83.3, y_w > 83.3 and
    // x_w + y_w < 500 (the slanted edge); a centre on that edge is left out.
    const double low = 5.0 * size / 30, diagonal = 30.0 * size / 30, centre = 0.5;
    int wrong = 0, minX = size, maxX = -1, minY = size, maxY = -1;
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            double xw = i + centre, yw = size - 1 - j + centre;
            bool inside = xw > low && yw > low && xw + yw < diagonal;
            bool lit = start.at(i, j) != Rgb{0, 0, 0};
            wrong += inside != lit;
            if (lit)
                minX = std::min(minX, i), maxX = std::max(maxX, i), minY = std::min(minY, j), maxY = std::max(maxY, j);
        }
    EXPECT_TRUE(demo::pictureHolds(start, wrong == 0, std::to_string(wrong) + " pixels break the pixel-centre rule"));
    EXPECT_LESSON_SAYS("shaded_triangle", "GL draws a pixel when its centre, (i + " + num(centre, 3) + ", " + std::to_string(size - 1) +
                                              " - j + " + num(centre, 3) + ") in window units, lies inside the triangle.");
    const int greenCorner = (int)(25 * perUnit), bottomRow = size - 1 - (int)(5 * perUnit);
    EXPECT_DOUBLE_EQ(greenCorner + 0.5 + (size - 1 - bottomRow + 0.5), diagonal) << "the centre lies on the edge";
    EXPECT_TRUE(demo::colourAt(start, greenCorner, bottomRow, Rgb{0, 0, 0}, demo::kExact)) << "left out";
    const int blueColumn = (int)(5 * perUnit), blueRow = size - 1 - (int)(25 * perUnit);   // likewise on the edge
    EXPECT_DOUBLE_EQ(blueColumn + 0.5 + (size - 1 - blueRow + 0.5), diagonal);
    EXPECT_TRUE(demo::colourAt(start, blueColumn, blueRow, Rgb{0, 0, 0}, demo::kExact)) << "left out";
    EXPECT_LESSON_SAYS("shaded_triangle", "x_w + y_w = " + num(diagonal, 3) + " (" + fixed(greenCorner + 0.5, 1) + " + " +
                                              fixed(size - 1 - bottomRow + 0.5, 1) + ")");
    EXPECT_LESSON_SAYS("shaded_triangle", "the triangle covers columns " + std::to_string(minX) + " to " +
                                              std::to_string(maxX) + " and rows " + std::to_string(minY) + " to " +
                                              std::to_string(maxY));
    struct Pixel {
        int x, y;
        Rgb said;
        const char *phrase;
    };
    const Pixel pixels[] = {{minX, maxY, {255, 0, 0}, "The red corner's pixel "},
                            {maxX, maxY, {1, 254, 0}, "its last pixel on the bottom row, "},
                            {minX, minY, {1, 0, 254}, "its top pixel, "}};
    for (const Pixel &p : pixels) {
        SCOPED_TRACE(p.phrase);
        double x, y;
        sceneAt(p.x, p.y, size, perUnit, &x, &y);
        EXPECT_TRUE(demo::colourAt(start, p.x, p.y, mixtureAt(x, y)));
        EXPECT_TRUE(demo::colourAt(start, p.x, p.y, p.said, demo::kExact)) << "the lesson's figure";
        std::string at = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        EXPECT_LESSON_SAYS("shaded_triangle", p.phrase + at + (p.x == minX && p.y == maxY ? " has its centre just inside and shows "
                                                                                            : ", shows ") +
                                                  demo::str(p.said));
    }

    // Question 1: pixel (300, 400).
    {
        const int qx = 300, qy = 400;
        double x, y;
        sceneAt(qx, qy, size, perUnit, &x, &y);
        double b = (x - 5) / 20, c = (y - 5) / 20, a = 1 - b - c;
        const Rgb said{77, 166, 12};
        EXPECT_TRUE(demo::colourAt(start, qx, qy, mixtureAt(x, y)));
        EXPECT_TRUE(demo::colourAt(start, qx, qy, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("shaded_triangle", "Predict the colour of pixel (" + std::to_string(qx) + ", " + std::to_string(qy) +
                                                  "), column " + std::to_string(qx) + " and row " + std::to_string(qy) + " from the top");
        EXPECT_LESSON_SAYS("shaded_triangle", "x_w = " + fixed(qx + 0.5, 1) + " and y_w = 499 - 400 + 0.5 = " +
                                                  fixed(size - 1 - qy + 0.5, 1) + ", the scene point (" + fixed(x, 2) +
                                                  ", " + fixed(y, 2) + "): b = " + fixed(b, 3) + ", c = " + fixed(c, 3) +
                                                  " and a = " + fixed(a, 3) + ", so 255 times (" + fixed(a, 3) + ", " +
                                                  fixed(b, 3) + ", " + fixed(c, 3) + ") is (" + fixed(255 * a, 1) + ", " +
                                                  fixed(255 * b, 1) + ", " + fixed(255 * c, 1) + "), and the program shows " +
                                                  demo::str(said));
        EXPECT_LESSON_SAYS("shaded_triangle", demo::str(said) + ". The centre is");
    }

    // A window twice as wide, and one twice as tall: the shorter side spans 0 to 30, the longer
    // gets the room; the start picture stays at the lower left, the rest black.
    struct Shape {
        int w, h;
        const char *phrase;
    };
    Image before = start;
    for (const Shape &s : {Shape{2 * size, size, "In a 1000 x 500 window the view shows x from 0 to "},
                           Shape{size, 2 * size, "In a 500 x 1000 window y runs from 0 to "}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        Image img = demo::act(app, "resize " + std::to_string(s.w) + " " + std::to_string(s.h), before);
        ASSERT_EQ(img.width, s.w);
        ASSERT_EQ(img.height, s.h);
        const double longer = 30.0 * std::max(s.w, s.h) / std::min(s.w, s.h);
        EXPECT_LESSON_SAYS("shaded_triangle", s.phrase + num(longer, 3));
        EXPECT_TRUE(demo::containsAt(img, start, 0, s.h - size)) << "the triangle's pixels, at the lower left";
        if (s.w > size)
            EXPECT_TRUE(demo::blockIs(img, size, 0, s.w - size, s.h, Rgb{0, 0, 0}, demo::kExact)) << "the right half";
        else
            EXPECT_TRUE(demo::blockIs(img, 0, 0, s.w, s.h - size, Rgb{0, 0, 0}, demo::kExact)) << "the top half";
        const int cx = (int)(35 / 3.0 * perUnit), cy = s.h - 1 - (int)(35 / 3.0 * perUnit);
        EXPECT_TRUE(demo::colourAt(img, cx, cy, Rgb{85, 85, 85}, demo::kExact)) << "the centroid";
        if (s.w > size) {   // question 2
            const int qx = 750, qy = 250;
            EXPECT_TRUE(demo::colourAt(img, qx, qy, Rgb{0, 0, 0}, demo::kExact));
            EXPECT_LESSON_SAYS("shaded_triangle", "what colour is pixel (" + std::to_string(qx) + ", " + std::to_string(qy) + ")?");
            EXPECT_LESSON_SAYS("shaded_triangle", "`./demos run shaded_triangle resize 1000 500`");
            EXPECT_LESSON_SAYS("shaded_triangle", "The centroid is still pixel (" + std::to_string(cx) + ", " +
                                                      std::to_string(cy) + "), grey (85, 85, 85), and (750, 250) is black (0, 0, 0): the shorter "
                                                      "side, the height, still spans 0 to " + num(size / perUnit, 3) +
                                                      ", so nothing moves; the view now reaches x = " + num(longer, 3) +
                                                      ", and the triangle ends at x = " + fixed((maxX + 1) / perUnit, 0) + ".");
            EXPECT_LESSON_SAYS("shaded_triangle", "now reaches x = " + num(longer, 3));
        } else {
            EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is then pixel (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
        }
        before = img;
    }
    EXPECT_LESSON_SAYS("shaded_triangle", "the right half of the window stays black");
    Image wide = galleryState(app, "shaded_triangle", "wide", before);   // the gallery's wide picture
    EXPECT_TRUE(demo::containsAt(wide, start, 0, wide.height - size)) << "the triangle's pixels, at the lower left";
    EXPECT_LESSON_SAYS("shaded_triangle", "In a " + std::to_string(wide.width) + " x " + std::to_string(wide.height) +
                                              " window: the same triangle, the same size, at the lower left");

    // Esc: the program ends with status 0.
    demo::expectCleanEscape(app);
    EXPECT_LESSON_SAYS("shaded_triangle", "27 is Esc. The program ends at once, with status 0");
}

// Question 3: flat shading, the last vertex's blue, at the centroid too.
TEST(ShadedTriangleLesson, FlatShadingMakesTheCentroidBlue)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("shaded_triangle", "flat");
    START(app, "shaded_triangle", o);
    Image img = app.settled();
    const Rgb blue{0, 0, 255};
    EXPECT_TRUE(demo::colourAt(img, 194, 305, blue, demo::kExact));
    EXPECT_LESSON_SAYS("shaded_triangle", "With flat shading, what colour is the centroid's pixel (194, 305)?");
    EXPECT_LESSON_SAYS("shaded_triangle", demo::str(blue) + ": the last vertex's colour, blue");
}

} // namespace
