// The rules of GL that the lessons state (docs/lessons), each shown by a small probe of this GL in
// the test process: a display list compiled around a changing variable, a normal of length 2
// with and without GL_NORMALIZE, colour material enabled in three orders, and so on, most of
// them with a program's own functions. Each rule's sentence is then found in its page
// (EXPECT_LESSON_SAYS), which ties it for the rule check (lesson_numbers_test): change the page
// or what GL does and a case here fails. One banner a lesson, in the pages' order.
#define GL_GLEXT_PROTOTYPES   // the framebuffer object of the saturate probe
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo_frame.h"

// The programs' sources, each in a namespace of its own, main renamed out of the way.
#define main program_main
namespace masked_blend_src {
// False: as if glDepthMask(GL_FALSE) were not there (the depth-writes experiment). The swap is
// left out, so that the probes read the frame just drawn in the back buffer.
bool depthMaskObeyed = true;
#define glDepthMask(flag) glDepthMask(depthMaskObeyed ? (flag) : GL_TRUE)
#define glutSwapBuffers() ((void)0)
#include "../../blending/masked_blend.cpp"
#undef glDepthMask
#undef glutSwapBuffers
}
namespace shaded_triangle_src {
#include "../../shading/shaded_triangle.cpp"
}
namespace blend_order_src {
#include "../../blending/blend_order.cpp"
}
namespace smooth_cube_src {
// The quads drawCube hands GL, each drawn or left out (all at first), and the arrays it points
// GL at, noted on the way.
bool drawQuad[6] = {true, true, true, true, true, true};
const GLfloat (*cubeCorners)[3] = nullptr;
const GLfloat (*cubeColours)[4] = nullptr;
int cubeIndexCount = 0;
void drawQuads(GLenum mode, GLsizei n, GLenum type, const void *indices)
{
    cubeIndexCount = n;
    for (int q = 0; q < n / 4; q++)
        if (drawQuad[q])
            glDrawElements(mode, 4, type, (const GLubyte *)indices + 4 * q);
}
#define glVertexPointer(size, type, stride, p) (cubeCorners = (const GLfloat(*)[3])(p), glVertexPointer(size, type, stride, p))
#define glColorPointer(size, type, stride, p) (cubeColours = (const GLfloat(*)[4])(p), glColorPointer(size, type, stride, p))
#define glDrawElements(mode, n, type, p) drawQuads(mode, n, type, p)
#include "../../blending/smooth_cube.cpp"
#undef glVertexPointer
#undef glColorPointer
#undef glDrawElements
}
namespace orbit_light_src {
// True: the light given with w = 0, as the directional experiment has it.
bool directional = false;
void lightAt(GLenum light, GLenum pname, GLfloat *v)
{
    if (directional)
        v[3] = 0;
    glLightfv(light, pname, v);
}
#define glLightfv(light, pname, v) lightAt(light, pname, v)
#include "../../shading/orbit_light.cpp"
#undef glLightfv
}
namespace smooth_lines_src {
#include "../../blending/smooth_lines.cpp"
}
namespace material_mouse_src {
#include "../../shading/material_mouse.cpp"
}
#undef main

using demo::Rgb;

namespace {

// Every probe draws into this window's back buffer and reads it back.
constexpr int kSize = 500;

void ensureWindow()
{
    demo::ensureContext(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH, kSize, kSize);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

// The pixel (x, y) of the back buffer, (0, 0) the top-left as the lessons number them.
Rgb pixel(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

// The whole back buffer, bottom row first.
std::vector<unsigned char> backBuffer()
{
    std::vector<unsigned char> px(kSize * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A state every probe starts from: GL's own defaults for what the probes touch, an identity
// projection and modelview and a black, cleared window.
void freshState()
{
    ensureWindow();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Why the rules' figures cannot be read on this GL; empty on the one they were measured on
// (llvmpipe of Mesa 22.3), as the number check has it.
std::string notTheMeasuredGL()
{
    ensureWindow();
    return demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
}

#define SKIP_OFF_THE_MEASURED_GL()                                 \
    do {                                                           \
        SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();               \
        if (std::string why_ = notTheMeasuredGL(); !why_.empty())  \
            GTEST_SKIP() << why_;                                  \
    } while (0)

// ---- every lesson with a twin

// The words of shader-based GL stay in the core-profile sections: outside them (and the recap
// table's column on the twin) no page uses them.
TEST(TwinSectionRules, TheWordsOfShaderBasedGLStayInTheirSection)
{
    static const std::regex words(R"(shader|buffer object|vertex array object|uniform|GLSL)", std::regex::icase);
    for (const std::string &name : demo::programNames()) {
        const std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + name + ".md");
        std::istringstream lines(page);
        bool inSection = false;
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            number++;
            if (line.rfind("## ", 0) == 0)
                inSection = line == "## In core-profile GL";
            if (inSection)
                continue;
            if (line.rfind("|", 0) == 0 && line.size() > 1)   // a table row without its last column
                line = line.substr(0, line.rfind('|', line.size() - 2));
            EXPECT_FALSE(std::regex_search(line, words)) << "docs/lessons/" << name << ".md:" << number << ": " << line;
        }
        EXPECT_LESSON_SAYS(name, "*For readers who know shader-based GL: the words of this section (shaders, buffer objects and "
                                 "the like) are used nowhere else in the lessons except the recap's twin column.*");
    }
}

// ---- shaded_triangle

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

// ---- orbit_light

// The program's display run by its own functions at spin 90: GL keeps the light's position as
// the modelview matrix of glLightfv's moment made it, (0, -1.5, -5, 1), and draws with it; a
// later change of the matrix does not move it. With w = 0 the move drops out.
TEST(OrbitLightRules, GLTransformsTheLightAtGlLightfvAndKeepsIt)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto positionAt = [](int spin, bool directional) {
        freshState();
        orbit_light_src::init();
        orbit_light_src::reshape(kSize, kSize);
        orbit_light_src::spin = spin;
        orbit_light_src::directional = directional;
        orbit_light_src::display();
        orbit_light_src::directional = false;
        GLfloat p[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, p);
        return std::vector<float>{p[0], p[1], p[2], p[3]};
    };
    auto near = [](std::vector<float> a, std::vector<float> b) {
        for (size_t i = 0; i < a.size(); i++)
            if (std::fabs(a[i] - b[i]) > 1e-5)
                return false;
        return true;
    };
    EXPECT_TRUE(near(positionAt(90, false), {0, -1.5f, -5, 1})) << "three presses";
    EXPECT_TRUE(near(positionAt(90, true), {0, -1.5f, 0, 0})) << "w = 0: the -5 drops out";
    EXPECT_TRUE(near(positionAt(180, true), {0, 0, -1.5f, 0})) << "the directional experiment after six presses";
    EXPECT_TRUE(near(positionAt(180, false), {0, 0, -6.5f, 1})) << "the unchanged light after six presses";
    const Rgb lit = pixel(250, 250 + 206);
    glTranslatef(3, 3, 3);   // after the drawing: the light stays
    GLfloat p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[2], -6.5f) << "not transformed again";
    (void)lit;
    // gluLookAt from (0, 0, 5) to the origin, y up, is a move of -5 along z; a matrix keeps a
    // move's distances in its fourth column.
    freshState();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const std::vector<float> move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_EQ(std::vector<float>(m, m + 16), move);
    // GL's starting light and material: no dimming with distance, no specular.
    const int first = glutGetWindow();
    const int fresh = glutCreateWindow("fresh");
    GLfloat constant = 0, linear = -1, quadratic = -1, spec[4], diffuse[4], ambient[4];
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &linear);
    glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quadratic);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glutDestroyWindow(fresh);
    glutSetWindow(first);
    EXPECT_EQ(constant, 1.0f);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_EQ(quadratic, 0.0f);
    EXPECT_EQ(spec[0], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    // The directional light from behind lights no visible side: the torus all level 10.
    positionAt(180, true);
    int ten = 0, torus = 0;
    for (int y = 100; y < 400; y += 3)
        for (int x = 50; x < 450; x += 3) {
            const Rgb q = pixel(x, y);
            if (q == Rgb{0, 0, 0} || q.b > q.r + 20)   // the background, the cyan marker
                continue;
            torus++;
            ten += q == Rgb{10, 10, 10};
        }
    EXPECT_GT(torus, 1000);
    EXPECT_EQ(ten, torus) << "only the ambient, 0.2 * 0.2 = 0.04: level 10";
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("orbit_light", "A light's position is a point like any other: GL multiplies it by the modelview matrix of the "
                                      "moment `glLightfv` is called and keeps the result, in eye coordinates.");
    EXPECT_LESSON_SAYS("orbit_light", "The difference shows in the matrix: GL keeps each matrix as 4 x 4 numbers, and a move's "
                                      "distances sit in its fourth column, which multiplies the w of the point it is applied to. So a "
                                      "move adds w times its distance: it moves a point (w = 1) but not a direction (w = 0). Rotations "
                                      "turn both.");
    EXPECT_LESSON_SAYS("orbit_light", "When `glLightfv` runs, the modelview matrix is the view of `gluLookAt` times the rotation. "
                                      "`gluLookAt` from (0, 0, 5) towards the origin, with y up, is a move of -5 along z.");
    EXPECT_LESSON_SAYS("orbit_light", "That is where GL lights from while the torus is drawn; it does not transform the light again.");
    EXPECT_LESSON_SAYS("orbit_light", "How bright the torus gets follows from material_mouse's lighting sum with GL's starting material: "
                                      "0.2 * 0.2 = 0.04 of ambient everywhere, plus 0.8 * n.l of diffuse where the surface faces the "
                                      "light, and no highlight anywhere, since the specular is 0. GL does not dim a light with its "
                                      "distance unless the program asks (its attenuation starts at 1).");
    EXPECT_LESSON_SAYS("orbit_light", "The position goes through the view and the rotation at this moment; GL keeps the result.");
    EXPECT_LESSON_SAYS("orbit_light", "The directional light lights no side you see, since every one faces away from it, so none of "
                                      "them gets any diffuse light, and GL's starting specular of 0 gives no highlight anywhere, here "
                                      "or in the unchanged program: the whole torus shows only the ambient, 0.2 of the light model "
                                      "times 0.2 of the material, 0.04, which is level 10.");
    EXPECT_LESSON_SAYS("orbit_light", "The position is transformed when `glLightfv` is called, not when you draw.");
}

// ---- board_pick

// A real pick at (50, 50), traced: between glRenderMode(GL_SELECT) and glRenderMode(GL_RENDER)
// the name calls of the diagram, three glLoadName, the push of 0 and nine of rows, nine pops;
// the record printed names the centre square.
TEST(BoardPickRules, ATracedPickMakesTheDiagramsNameCalls)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::string printed;
    std::vector<demo::Call> calls = demo::traceRun("board_pick", [&](demo::App &app) {
        app.settled();
        app.click(1, 50, 50);
        app.waitOutput([](const std::string &o) { return o.find("names are") != std::string::npos; });
        printed = app.output();
    });
    int loads = 0, pushes = 0, pops = 0;
    bool selecting = false, picked = false;
    for (const demo::Call &c : calls) {
        if (c.name == "glRenderMode") {
            selecting = c.text.find("GL_SELECT") != std::string::npos;
            picked = picked || selecting;
        }
        if (!selecting)
            continue;
        loads += c.name == "glLoadName";
        pushes += c.name == "glPushName";
        pops += c.name == "glPopName";
    }
    EXPECT_TRUE(picked);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(pushes, 10) << "the 0 after glInitNames, and a row for each square";
    EXPECT_EQ(pops, 9);
    EXPECT_NE(printed.find("names are 1 1 "), std::string::npos) << printed;
    EXPECT_LESSON_SAYS("board_pick", "The diagram follows the name calls of a real pick at (50, 50), read from a trace of the program (a "
                                     "log of every GL call it made, recorded with apitrace), and marks the record it printed.");
}

// ---- jitter_persp

// With its sums in memory the program reads the window back after each pass and draws the
// return once: eight glReadPixels and one glDrawPixels a redraw, in its trace.
TEST(JitterPerspRules, TheSumsInMemoryReadEachPassAndDrawTheReturnOnce)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.env = {"DEMO_ACCUM=memory"};
    std::vector<demo::Call> calls = demo::traceRun("jitter_persp", [](demo::App &app) { app.settled(); }, o);
    const size_t reads = demo::callsNamed(calls, "glReadPixels").size(), draws = demo::callsNamed(calls, "glDrawPixels").size();
    ASSERT_GE(draws, 1u);
    EXPECT_EQ(reads, 8 * draws) << "one read a pass, one return a redraw";
    EXPECT_TRUE(demo::callsNamed(calls, "glAccum").empty()) << "no accumulation buffer used";
    EXPECT_LESSON_SAYS("jitter_persp", "There the program keeps the sums in memory: `glReadPixels` after each pass, the sum in floats, "
                                       "and one `glDrawPixels` for the return (see [accum/accum_buffer.cpp](../../accum/accum_buffer.cpp)).");
}

// ---- list_row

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

// ---- material_mouse

// The program's sphere, lit as init lights it, with colour material set up in one of three
// orders; the centre pixel. Mesa 22.3 applies the current colour at the enable in some orders
// and not in the program's.
struct ColourMaterialOrder {
    const char *what;
    void (*setUp)();
    int centre;   // the centre pixel's red, green and blue
};

void lightAsInit()
{
    GLfloat specular[] = {1, 1, 1, 1}, position[] = {1, 1, 1, 0}, grey[] = {0.5, 0.5, 0.5, 1};
    GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1}, white[] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);   // GL's default mode
    glColor4fv(white);
}

int centreWith(void (*setUp)())
{
    freshState();
    lightAsInit();
    setUp();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    glDisable(GL_COLOR_MATERIAL);
    return pixel(250, 250).r;
}

TEST(MaterialMouseRules, WhenMesaAppliesTheCurrentColourDependsOnTheOrder)
{
    SKIP_OFF_THE_MEASURED_GL();
    const ColourMaterialOrder orders[] = {
        {"glColorMaterial(GL_FRONT, GL_DIFFUSE), then the enable",
         [] { glColorMaterial(GL_FRONT, GL_DIFFUSE); glEnable(GL_COLOR_MATERIAL); }, 97},
        {"the enable, then glColorMaterial(GL_FRONT, GL_DIFFUSE)",
         [] { glEnable(GL_COLOR_MATERIAL); glColorMaterial(GL_FRONT, GL_DIFFUSE); }, 170},
        {"the program's init", [] { material_mouse_src::init(); }, 170},
        {"init without its empty glBegin/glEnd",
         [] {
             glColorMaterial(GL_FRONT, GL_DIFFUSE);
             glEnable(GL_COLOR_MATERIAL);
             glColor4f(0, 0, 0, 1);
             glColor4f(1, 1, 1, 1);
         },
         97},
    };
    for (const ColourMaterialOrder &o : orders)
        EXPECT_EQ(centreWith(o.setUp), o.centre) << o.what;
    EXPECT_LESSON_SAYS("material_mouse", "a change counts only once a `glBegin`/`glEnd` has passed.");
    EXPECT_LESSON_SAYS("material_mouse", "The other way round, `glColorMaterial` after the enable, it applies the current colour at once: "
                                         "the sphere starts white, with no colour given after");
    EXPECT_LESSON_SAYS("material_mouse", "after `glColorMaterial`, as `init` has it, Mesa 22.3 applies the current colour only when it changes after `glEnable(GL_COLOR_MATERIAL)`");
    EXPECT_LESSON_SAYS("material_mouse", "Without the last four lines of `init`, Mesa 22.3 starts the sphere in the 0.5 grey of "
                                         "`glMaterialfv`, and black then white without the empty `glBegin`/`glEnd` between them still "
                                         "gives the grey. So `init` ends by giving black, an empty `glBegin`/`glEnd` and white, and the "
                                         "first colour counts as a change.");
}

// The program's stored diffuse colour at its start; a press steps it.
const GLfloat kStartingDiffuse[4] = {0.5f, 0.5f, 0.5f, 1};

// GL's starting lighting state, read in a context of its own made for it (so whatever the
// probes before set is not read): the current colour white, no emission, a global ambient and a
// material ambient of 0.2, light 0 with no ambient and a white diffuse and specular, the viewer
// far away (no local viewer).
TEST(MaterialMouseRules, GLsStartingValuesAreTheOnesTheSumUses)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    ensureWindow();
    const int first = glutGetWindow();
    glutCreateWindow("fresh");
    GLfloat colour[4], emission[4], global[4], ambient[4], lightAmbient[4], lightDiffuse[4], lightSpecular[4];
    GLint localViewer = -1;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    glutDestroyWindow(glutGetWindow());
    glutSetWindow(first);
    using V = std::vector<GLfloat>;
    EXPECT_EQ(V(colour, colour + 4), (V{1, 1, 1, 1}));
    EXPECT_EQ(V(emission, emission + 3), (V{0, 0, 0}));
    EXPECT_EQ(V(global, global + 3), (V{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(V(ambient, ambient + 3), (V{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(V(lightAmbient, lightAmbient + 3), (V{0, 0, 0}));
    EXPECT_EQ(V(lightDiffuse, lightDiffuse + 3), (V{1, 1, 1}));
    EXPECT_EQ(V(lightSpecular, lightSpecular + 3), (V{1, 1, 1}));
    EXPECT_EQ(localViewer, 0) << "the viewer far away along z";
    // The program's centre at start is the sum with those values and h = l + (0, 0, 1) made unit
    // length; a viewer at the eye's place instead gives another centre.
    freshState();
    material_mouse_src::init();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb start = pixel(250, 250);
    const double nl = 1 / std::sqrt(3.0), nh = (nl + 1) / std::sqrt(2 + 2 * nl);
    const double sum = 0.2 * 0.2 + nl + std::pow(nh, 25);
    EXPECT_NEAR(start.r, 255 * sum, 1) << "the sum of the page: 0.04 + n.l + n.h^25";
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    material_mouse_src::display();
    const Rgb local = pixel(250, 250);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    EXPECT_NE(local.r, start.r) << "a local viewer would move the highlight";
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    EXPECT_LESSON_SAYS("material_mouse", "Here there is one light, and only its position is set; everything else keeps GL's starting "
                                         "values: emission 0, global ambient 0.2, material ambient 0.2, light 0 with no ambient and a "
                                         "white diffuse and specular.");
    EXPECT_LESSON_SAYS("material_mouse", "GL puts the viewer far away along z by default, so the half-way vector h is l + (0, 0, 1), "
                                         "made unit length");
    EXPECT_LESSON_SAYS("material_mouse", "At start: white, OpenGL's starting current colour.");
}

// The program lit by its own init: a press (its mouse) hands GL all four stepped numbers as the
// current colour, which colour material makes the front diffuse and nothing else; with colour
// material off, glColor changes nothing under lighting and glMaterialfv does; the light's
// position is the one given, through the identity, and would turn with a turned modelview.
TEST(MaterialMouseRules, ColourMaterialHandsTheDiffuseToTheCurrentColour)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    freshState();
    material_mouse_src::init();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb start = pixel(250, 250);
    material_mouse_src::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 250, 250);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(std::vector<GLfloat>(current, current + 4),
              std::vector<GLfloat>(material_mouse_src::diffuseMaterial, material_mouse_src::diffuseMaterial + 4))
        << "a press hands all four stored numbers to GL";
    EXPECT_NEAR(current[0], 0.6f, 1e-6);
    material_mouse_src::display();
    const Rgb pressed = pixel(250, 250);
    EXPECT_NE(pressed, start) << "glColor4fv changed what is seen";
    GLfloat diffuse[4], ambient[4], specular[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_EQ(std::vector<GLfloat>(diffuse, diffuse + 4), std::vector<GLfloat>(current, current + 4)) << "the diffuse is the colour";
    EXPECT_EQ(ambient[0], 0.2f) << "the ambient stays";
    EXPECT_EQ(specular[0], 1.0f) << "the white specular stays";
    // Red at 0: the ambient and the highlight are left in red.
    glColor4f(0, 0.5f, 0.5f, 1);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{23, 97, 97}));
    // Colour material off: the current colour does nothing, a material does.
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(1, 0, 0, 1);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{23, 97, 97})) << "glColor alone changes nothing under lighting";
    GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{97, 97, 97})) << "glMaterialfv is the way in";
    // The light as init gave it, kept through the identity; given under a turn, turned.
    GLfloat kept[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, kept);
    EXPECT_EQ(std::vector<GLfloat>(kept, kept + 4), (std::vector<GLfloat>{1, 1, 1, 0}));
    glPushMatrix();
    glRotatef(90, 0, 0, 1);
    GLfloat given[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, given);
    glGetLightfv(GL_LIGHT0, GL_POSITION, kept);
    glPopMatrix();
    EXPECT_NEAR(kept[0], -1, 1e-6) << "through the modelview of the moment";
    EXPECT_NEAR(kept[1], 1, 1e-6);
    glLightfv(GL_LIGHT0, GL_POSITION, given);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("material_mouse", "With lighting on, `glColor` no longer colours anything by itself: the colour comes out of the "
                                         "lighting sum, from the material and the light.");
    EXPECT_LESSON_SAYS("material_mouse", "Colour material hands one material term to the current colour, so `glColor4fv` can still "
                                         "change what you see.");
    EXPECT_LESSON_SAYS("material_mouse", "`glColorMaterial(GL_FRONT, GL_DIFFUSE)` replaces the diffuse reflectance, the 0.6 above, and "
                                         "nothing else: the ambient 0.2 and the white specular stay.");
    EXPECT_LESSON_SAYS("material_mouse", "`glLightfv` hands it over in `init`, while the modelview matrix is still the identity, so GL "
                                         "keeps it as it is, in [eye coordinates](glossary.md#eye-coordinates): the light comes from the "
                                         "upper right, on the viewer's side.");
    EXPECT_LESSON_SAYS("material_mouse", "Each press steps one float and hands all four to GL.");
    EXPECT_LESSON_SAYS("material_mouse", "With lighting on, `glColor` alone does nothing you can see. Colour material or "
                                         "`glMaterialfv` is the way in.");
    EXPECT_LESSON_SAYS("material_mouse", "A light's position goes through the modelview matrix of the moment `glLightfv` is called.");
}

// The experiments' orders in the program itself: without the enable the sphere keeps the grey of
// glMaterialfv whatever the buttons hand over; enabled before glColorMaterial, the enable copies
// white into the ambient as well, which stays. A scaled sphere's normals lighten it, until
// GL_NORMALIZE makes them unit length.
TEST(MaterialMouseRules, TheExperimentsOrdersAndNormalize)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    freshState();
    lightAsInit();
    material_mouse_src::init();
    glDisable(GL_COLOR_MATERIAL);   // no-colour-material: init without the enable
    GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb kept = pixel(250, 250);
    EXPECT_EQ(kept, (Rgb{97, 97, 97})) << "the 0.5 grey";
    for (int press = 0; press < 3; press++) {
        material_mouse_src::mouse(GLUT_LEFT_BUTTON + press, GLUT_DOWN, 250, 250);
        material_mouse_src::display();
        EXPECT_EQ(pixel(250, 250), kept) << "press " << press;
    }
    // enable-first: init with the enable before glColorMaterial, in a context of its own made for
    // it, as the variant starts (GL's starting material and colour, nothing the probes set).
    const int first = glutGetWindow();
    glutCreateWindow("enable-first");
    GLfloat specular[] = {1, 1, 1, 1}, position[] = {1, 1, 1, 0};
    glEnable(GL_DEPTH_TEST);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_POINTS);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glViewport(0, 0, kSize, kSize);
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    GLfloat ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glReadBuffer(GL_BACK);   // display's frame, not swapped
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char centre[3];
    glReadPixels(250, kSize - 1 - 250, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glutDestroyWindow(glutGetWindow());
    glutSetWindow(first);
    EXPECT_EQ(ambient[0], 1.0f) << "the ambient left white";
    EXPECT_EQ(centre[0], 211);
    glDisable(GL_COLOR_MATERIAL);
    // Normals scaled by 2 with the sphere drawn at half size: brighter; normalised: as unscaled.
    auto centreAtHalfSize = [](bool normalize) {
        freshState();
        lightAsInit();
        GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
        material_mouse_src::reshape(kSize, kSize);
        if (normalize)
            glEnable(GL_NORMALIZE);
        glScalef(0.5f, 0.5f, 0.5f);
        material_mouse_src::display();
        glDisable(GL_NORMALIZE);
        return pixel(250, 250);
    };
    EXPECT_GT(centreAtHalfSize(false).r, kept.r + 50) << "the scaled normals too long: too bright";
    EXPECT_EQ(centreAtHalfSize(true), kept) << "made unit length again";
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("material_mouse", "The sphere keeps the 0.5 grey that `glMaterialfv` gave it, darker than the white start, and "
                                         "the buttons still step the stored colour and redraw, but the picture stays the same.");
    EXPECT_LESSON_SAYS("material_mouse", "The enable copies the current colour, white, into the terms selected at that moment, GL's "
                                         "default: ambient and diffuse together. `glColorMaterial(GL_FRONT, GL_DIFFUSE)` then hands the "
                                         "diffuse alone to the colour, but the material ambient stays white, 1.0 instead of 0.2.");
    EXPECT_LESSON_SAYS("material_mouse", "Call `glColorMaterial` before `glEnable(GL_COLOR_MATERIAL)`.");
    EXPECT_LESSON_SAYS("material_mouse", "`glEnable(GL_NORMALIZE)` makes them unit length again.");
}

// ---- blend_order

// Pixel (x, y) of a viewport `height` tall at the window's bottom left, (0, 0) its top-left.
Rgb pixelIn(int x, int y, int height)
{
    return pixel(x, y + kSize - height);
}

// The program's two triangles drawn by its own functions in a 200 x 200 viewport: every result
// is the equation's, rounded to the nearest level; the order matters; GL_ONE, GL_ONE adds and
// clamps; with blending off the alpha is carried along and ignored.
TEST(BlendOrderRules, EachChannelIsTheEquationsRoundedAndTheOrderMatters)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto equation = [](double src, double alpha, double dst) { return (int)std::lround(src * alpha * 255 + dst * (1 - alpha)); };
    auto draw = [](bool leftFirst, GLenum src, GLenum dst, bool blend) {
        freshState();
        blend_order_src::init();
        glBlendFunc(src, dst);
        if (!blend)
            glDisable(GL_BLEND);
        blend_order_src::reshape(200, 200);
        blend_order_src::leftFirst = leftFirst;
        blend_order_src::display();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
        glShadeModel(GL_SMOOTH);
        return std::vector<Rgb>{pixelIn(40, 100, 200), pixelIn(160, 100, 200), pixelIn(100, 100, 200)};
    };
    const int y = equation(1, 0.75, 0);   // yellow's red and green over black
    const std::vector<Rgb> start = draw(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    EXPECT_EQ(start[0], (Rgb{y, y, 0}));
    EXPECT_EQ(start[1], (Rgb{0, y, y}));
    EXPECT_EQ(start[2], (Rgb{equation(0, 0.75, y), equation(1, 0.75, y), equation(1, 0.75, 0)})) << "cyan over yellow";
    const std::vector<Rgb> swapped = draw(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    EXPECT_EQ(swapped[2], (Rgb{equation(1, 0.75, 0), equation(1, 0.75, y), equation(0, 0.75, y)})) << "yellow over cyan";
    EXPECT_NE(swapped[2], start[2]) << "GL drew them in the order given";
    const std::vector<Rgb> added = draw(true, GL_ONE, GL_ONE, true);
    EXPECT_EQ(added, (std::vector<Rgb>{{255, 255, 0}, {0, 255, 255}, {255, 255, 255}}));
    EXPECT_EQ(draw(false, GL_ONE, GL_ONE, true), added) << "addition does not care about order";
    const std::vector<Rgb> off = draw(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false);
    EXPECT_EQ(off, (std::vector<Rgb>{{255, 255, 0}, {0, 255, 255}, {0, 255, 255}})) << "blending off: the second covers";
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[3], 0.75f) << "the alpha carried along";
    EXPECT_LESSON_SAYS("blend_order", "With `glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)` each channel becomes");
    EXPECT_LESSON_SAYS("blend_order", "Right: with `GL_ONE, GL_ONE`, brighter triangles and a white overlap.");
    EXPECT_LESSON_SAYS("blend_order", "Blending is order-dependent, and GL does not sort.");
    EXPECT_LESSON_SAYS("blend_order", "With `GL_BLEND` off, the 0.75 is carried along and ignored.");
    EXPECT_LESSON_SAYS("blend_order", "On llvmpipe every 8-bit result above is exactly what the equation gives, rounded to the nearest "
                                      "level,");
    // The additive experiment makes that one change in init.
    const std::string patch = demo::readFile(demo::sourceDir() + "/experiments/blend_order/additive.patch");
    EXPECT_NE(patch.find("-    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);\n+    glBlendFunc(GL_ONE, GL_ONE);"), std::string::npos);
    EXPECT_LESSON_SAYS("blend_order", "In `init`, make the call `glBlendFunc(GL_ONE, GL_ONE)`, then run `./demos try blend_order additive`.");
}

// With a depth buffer, a translucent square that writes depth hides a farther one drawn after
// it; with glDepthMask(GL_FALSE) the farther one mixes in. The window has no alpha bits, so
// GL_DST_ALPHA reads 1 whatever was cleared.
TEST(BlendOrderRules, TranslucentSurfacesAndDestinationAlpha)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto squares = [](bool maskDepth) {
        freshState();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (maskDepth)
            glDepthMask(GL_FALSE);
        glColor4f(1, 1, 0, 0.75f);
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);   // z = 0
        glColor4f(0, 1, 1, 0.75f);
        glBegin(GL_QUADS);                    // behind it, drawn after
        glVertex3f(-0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, 0.5f, 0.5f);
        glVertex3f(-0.5f, 0.5f, 0.5f);
        glEnd();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        return pixel(250, 250);
    };
    EXPECT_EQ(squares(false), (Rgb{191, 191, 0})) << "the nearer, written first, hides the one behind";
    EXPECT_EQ(squares(true), (Rgb{48, 239, 191})) << "with the depth mask off the one behind mixes in";
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 0) << "a GLUT_RGB window";
    freshState();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_ALPHA, GL_ZERO);
    glColor4f(1, 0, 0, 0.5f);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "no destination alpha stored: it reads as 1, not the cleared 0";
    EXPECT_LESSON_SAYS("blend_order", "There translucent surfaces usually should not write depth (`glDepthMask(GL_FALSE)`, the "
                                      "[depth mask](glossary.md#depth-mask)), or a nearer one drawn first hides one behind it "
                                      "instead of mixing with it.");
    EXPECT_LESSON_SAYS("blend_order", "Factors such as `GL_DST_ALPHA` would need a window with destination alpha.");
}

// ---- masked_blend

// The program's frame drawn by its own functions: lit (without lighting the same sphere is
// the current colour), its depths cleared to the far end each frame, the cube blended with
// GL_SRC_ALPHA, GL_ONE and tested against the sphere but not against itself.
TEST(MaskedBlendRules, TheDepthTestTheMaskAndTheAdditiveBlend)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto depthAt = [](int x, int y) {
        GLfloat d = -1;
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    auto frame = [&](bool lit, bool obeyed) {
        freshState();
        masked_blend_src::init();
        masked_blend_src::reshape(kSize, kSize);
        if (!lit)
            glDisable(GL_LIGHTING);
        masked_blend_src::depthMaskObeyed = obeyed;
        masked_blend_src::display();
        masked_blend_src::depthMaskObeyed = true;
    };
    frame(true, true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "switched on once, in init";
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GT(depthBits, 0);
    const Rgb sphere = pixel(265, 240), cube = pixel(320, 200);
    EXPECT_EQ(sphere, (Rgb{189, 189, 10}));
    EXPECT_NEAR(depthAt(10, 10), 1.0, 1e-6) << "where nothing is drawn the depth is the cleared far end";
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes) << "display sets the mask back before the next frame's clear";
    // A second frame over depths of 0 everywhere: its clear puts them back at the far end.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    masked_blend_src::display();
    EXPECT_EQ(pixel(265, 240), sphere) << "each frame starts with every depth at the far end";
    // Lighting off: the sphere in the current colour, white.
    frame(false, true);
    EXPECT_EQ(pixel(265, 240), (Rgb{255, 255, 255})) << "the colours come from lighting";
    // The cube writing depth: its front faces hide its back ones, and the pixel darkens.
    frame(true, false);
    EXPECT_EQ(pixel(320, 200), (Rgb{6, 151, 151}));
    EXPECT_NE(cube, pixel(320, 200));
    EXPECT_EQ(pixel(265, 240), sphere) << "in front of the cube, the sphere is the same either way";
    // glDepthMask(GL_FALSE) stops glClear from clearing depth.
    freshState();
    glEnable(GL_DEPTH_TEST);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);   // depth 0.5
    glDepthMask(GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    EXPECT_NEAR(depthAt(250, 250), 0.5, 1e-6) << "the clear left the depth";
    glDisable(GL_DEPTH_TEST);
    // GL_SRC_ALPHA, GL_ONE: src * alpha added to what is there; it can only brighten, and clamps.
    freshState();
    glClearColor(100 / 255.0f, 200 / 255.0f, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(0.5f, 0.5f, 0, 0.6f);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    EXPECT_EQ(pixel(250, 250), (Rgb{100 + 77, 255, 0})) << "100 + 0.5 * 0.6 * 255, and 200 + 76.5 clamped at 255";
    EXPECT_LESSON_SAYS("masked_blend", "The depth test needs three things, and this program has all of them: a window with a depth "
                                       "buffer (`GLUT_DEPTH` in `glutInitDisplayMode`), the test switched on, once, in `init` "
                                       "(`glEnable(GL_DEPTH_TEST)`), and the depths cleared with the colours at the start of every "
                                       "frame (`glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)`), so that each frame starts with "
                                       "every pixel's depth at the far end.");
    EXPECT_LESSON_SAYS("masked_blend", "The colours come from GL's lighting, which [material_mouse](material_mouse.md) teaches in full.");
    EXPECT_LESSON_SAYS("masked_blend", "The cube is blended with `glBlendFunc(GL_SRC_ALPHA, GL_ONE)`:");
    EXPECT_LESSON_SAYS("masked_blend", "`glDepthMask(GL_FALSE)` keeps the depth test but stops depth writes, so the cube is tested "
                                       "against the sphere and never against itself.");
    EXPECT_LESSON_SAYS("masked_blend", "`glDepthMask(GL_FALSE)` also stops `glClear` from clearing depth. This program sets it back to "
                                       "`GL_TRUE` before the next frame's clear.");
    EXPECT_LESSON_SAYS("masked_blend", "With `GL_ONE` as the [destination factor](glossary.md#source-and-destination) the cube can only "
                                       "brighten; colours clamp at 255 (the green above), and several such layers soon wash out.");
}

// The diffuse term: the diffuse colour times the light's times the cosine of the angle between
// the normal and the direction to the light, nothing from behind. A white square lit from
// straight ahead (no ambient), its normal turned 0, 60, 90 and 120 degrees away.
TEST(MaskedBlendRules, TheDiffuseTermIsTheCosineOfTheAngle)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLfloat zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0};
    const struct {
        double degrees;
        int level;
    } cases[] = {{0, 255}, {60, 128}, {90, 0}, {120, 0}};
    for (const auto &c : cases) {
        freshState();
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const double t = c.degrees * M_PI / 180;
        glNormal3d(sin(t), 0, cos(t));
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
        GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        EXPECT_NEAR(pixel(250, 250).r, c.level, 1) << c.degrees << " degrees";
    }
    EXPECT_LESSON_SAYS("masked_blend", "The diffuse term is the material's diffuse colour times the light's (white, for `GL_LIGHT0`) "
                                       "times how squarely the surface faces the light: the cosine of the angle between the surface's "
                                       "[normal](glossary.md#normal) and the direction to the light, 1 when it faces the light, 0 "
                                       "edge-on, nothing from behind.");
}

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

// ---- smooth_cube

// The program's cube drawn by its own functions in a 200 x 200 viewport, in the mode given and
// with the quads drawCube's drawQuad leaves in: its pixels, top row first.
std::vector<Rgb> cubePicture(bool smoothed, const std::vector<bool> &quads = {true, true, true, true, true, true})
{
    freshState();
    for (int q = 0; q < 6; q++)
        smooth_cube_src::drawQuad[q] = quads[q];
    smooth_cube_src::init();
    smooth_cube_src::reshape(200, 200);
    smooth_cube_src::polySmooth = smoothed;
    smooth_cube_src::display();
    std::vector<Rgb> px;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            px.push_back(pixelIn(x, y, 200));
    for (bool &q : smooth_cube_src::drawQuad)
        q = true;
    return px;
}

int covered(const std::vector<Rgb> &px)
{
    int n = 0;
    for (const Rgb &p : px)
        n += !(p == Rgb{0, 0, 0});
    return n;
}

void resetCubeState()
{
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, kSize, kSize);
}

// Culling keeps the faces whose corners run anticlockwise on screen, GL's default front: quad
// {1, 5, 6, 2}, the one wound the other way, is drawn although it faces away (the depth test
// hides it), and seen from outside the cube its corners run clockwise.
TEST(SmoothCubeRules, TheOddQuadIsTakenForAFrontFace)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
    std::vector<int> drawn;
    for (int q = 0; q < 6; q++) {
        std::vector<bool> only(6, false);
        only[q] = true;
        if (covered(cubePicture(true, only)) > 0)
            drawn.push_back(q);
    }
    resetCubeState();
    EXPECT_EQ(drawn.size(), 4u) << "three near faces and the odd one";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 4), drawn.end()) << "quad {1, 5, 6, 2} is drawn";
    std::vector<bool> withoutOdd(6, true);
    withoutOdd[4] = false;
    EXPECT_TRUE(cubePicture(false) == cubePicture(false, withoutOdd)) << "depth-tested, it is hidden: it faces away";
    resetCubeState();
    // Its corners seen from outside: the turn from 1 to 5 to 6 against the outward direction.
    const GLfloat(*v)[3] = smooth_cube_src::cubeCorners;
    ASSERT_NE(v, nullptr);
    double a[3], b[3], n[3], out[3];
    for (int i = 0; i < 3; i++) {
        a[i] = v[5][i] - v[1][i];
        b[i] = v[6][i] - v[5][i];
        out[i] = (v[1][i] + v[5][i] + v[6][i] + v[2][i]) / 4;   // the cube's centre is the origin
    }
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    EXPECT_LT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0) << "clockwise seen from outside";
    EXPECT_LESSON_SAYS("smooth_cube", "The third far face, quad `{1, 5, 6, 2}` on the right (x = x1), is wound the other way round "
                                      "from the rest, so GL takes it for a front face and draws it.");
    EXPECT_LESSON_SAYS("smooth_cube", "GL calls a face front when its corners run anticlockwise on screen (`glFrontFace(GL_CCW)`, the "
                                      "default); quad `{1, 5, 6, 2}` runs clockwise seen from outside the cube.");
    EXPECT_LESSON_SAYS("smooth_cube", "Winding and culling: GL decides front and back from the order of the corners on screen, not from "
                                      "where the face really points.");
}

// The smoothed mode's state but GL_POLYGON_SMOOTH, and the cube's modelview pushed as display
// turns it: culling, the additive blend, the program's projection.
void turnedCubeState()
{
    freshState();
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    smooth_cube_src::reshape(200, 200);
    glPushMatrix();
    glTranslatef(0.0, 0.0, -8.0);
    glRotatef(30.0, 1.0, 0.0, 0.0);
    glRotatef(60.0, 0.0, 1.0, 0.0);
}

// The smoothed mode's blend and arrays; llvmpipe's smoothing that changes nothing: the same
// picture with GL_POLYGON_SMOOTH and without, the depth-tested outline, and with the odd quad
// culled (the rewound-quad experiment) the two modes alike.
TEST(SmoothCubeRules, TheBlendTheArraysAndASmoothingThatChangesNothing)
{
    SKIP_OFF_THE_MEASURED_GL();
    const std::vector<Rgb> smoothed = cubePicture(true);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_TRUE(glIsEnabled(GL_BLEND) && src == GL_SRC_ALPHA && dst == GL_ONE);
    ASSERT_NE(smooth_cube_src::cubeColours, nullptr);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(smooth_cube_src::cubeColours[n][3], 1.0f) << "corner " << n << "'s alpha";
    EXPECT_EQ(smooth_cube_src::cubeIndexCount, 24) << "one call for the six quads' 24 corners";
    glDisable(GL_POLYGON_SMOOTH);
    // The same cube without smoothing: the display's own calls but GL_POLYGON_SMOOTH.
    turnedCubeState();
    smooth_cube_src::drawCube(-0.5, 0.5, -0.5, 0.5, -0.5, 0.5);
    glPopMatrix();
    std::vector<Rgb> plain;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            plain.push_back(pixelIn(x, y, 200));
    EXPECT_TRUE(plain == smoothed) << "GL_POLYGON_SMOOTH changes no pixel on llvmpipe";
    // The same 24 corners given one by one, 24 glColor and glVertex calls: the same outline.
    turnedCubeState();
    const GLubyte order[6][4] = {{4, 5, 6, 7}, {2, 3, 7, 6}, {0, 4, 7, 3}, {0, 1, 5, 4}, {1, 5, 6, 2}, {0, 3, 2, 1}};
    glBegin(GL_QUADS);
    for (const auto &q : order)
        for (GLubyte n : q) {
            glColor4fv(smooth_cube_src::cubeColours[n]);
            glVertex3fv(smooth_cube_src::cubeCorners[n]);
        }
    glEnd();
    glPopMatrix();
    int sameOutline = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            sameOutline += (pixelIn(x, y, 200) == Rgb{0, 0, 0}) == (smoothed[200 * y + x] == Rgb{0, 0, 0});
    EXPECT_EQ(sameOutline, 200 * 200) << "corner n from v[n], its colour from c[n]";
    const std::vector<Rgb> tested = cubePicture(false);
    EXPECT_EQ(covered(smoothed), 3676);
    EXPECT_EQ(covered(tested), 3676) << "the same outline in both modes";
    std::vector<bool> rewound(6, true);
    rewound[4] = false;
    EXPECT_TRUE(cubePicture(true, rewound) == tested) << "with the odd quad culled the two modes look alike";
    resetCubeState();
    EXPECT_LESSON_SAYS("smooth_cube", "The blend is `glBlendFunc(GL_SRC_ALPHA, GL_ONE)`, with every corner's alpha 1.0:");
    EXPECT_LESSON_SAYS("smooth_cube", "Vertex and colour arrays: GL reads corner `n` from `v[n]` and its colour from `c[n]`, and one "
                                      "`glDrawElements` draws all 24 corners of the six quads from the index list, instead of 24 "
                                      "`glVertex` and `glColor` calls.");
    EXPECT_LESSON_SAYS("smooth_cube", "On llvmpipe the two are the same hard edge (see \"In one driver\"):");
    EXPECT_LESSON_SAYS("smooth_cube", "Only the three near faces remain; they do not overlap, so adding them gives what the depth test "
                                      "gives, and on llvmpipe the two modes look exactly alike.");
    EXPECT_LESSON_SAYS("smooth_cube", "Mesa's llvmpipe ignores `GL_POLYGON_SMOOTH`: its edges are as hard as without it, the outline is "
                                      "the same 3676 pixels in both modes, and all that differs is the far face added at the upper "
                                      "right");
}

// GL_SRC_ALPHA_SATURATE, GL_ONE, in a framebuffer with destination alpha: the source factor is
// the smaller of the fragment's alpha and 1 - the destination alpha, and once the pixel's
// alpha is full nothing more is added.
TEST(SmoothCubeRules, SaturateAddsTheShareNotYetCovered)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glViewport(0, 0, 4, 4);
    glClearColor(0, 0, 0, 0.75f);   // three quarters covered already
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE);
    auto add = [] {
        glColor4f(1, 1, 1, 0.5f);
        glRectf(-1, -1, 1, 1);
        unsigned char p[4];
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[3]};
    };
    EXPECT_EQ(add(), (std::vector<int>{64, 255})) << "min(0.5, 1 - 0.75) = 0.25 of white; the alpha now full";
    EXPECT_EQ(add(), (std::vector<int>{64, 255})) << "a full pixel takes nothing more";
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glClearColor(0, 0, 0, 0);
    glViewport(0, 0, kSize, kSize);
    EXPECT_LESSON_SAYS("smooth_cube", "`glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE)`, whose [source factor](glossary.md#source-and-destination) "
                                      "is the smaller of the fragment's alpha and 1 - the destination alpha, the share of the pixel not "
                                      "yet covered.");
}

// ---- glossary

// GL lights with the normal as it is given: masked_blend's sphere drawn at half scale with
// radius 0.8 is the same sphere, but the scale makes its normals of length 2, which light it
// brighter, unless GL_NORMALIZE makes them of length 1 again.
TEST(GlossaryRules, GLUsesANormalAsGivenUnlessNormalizeIsOn)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto sphere = [](bool halfScale, bool normalize) {
        freshState();
        masked_blend_src::init();
        masked_blend_src::reshape(kSize, kSize);
        if (normalize)
            glEnable(GL_NORMALIZE);
        GLfloat solid[] = {0.75, 0.75, 0.0, 1.0}, zero[] = {0, 0, 0, 1};
        glPushMatrix();
        glTranslatef(-0.15f, -0.15f, 8.0f);
        glMaterialfv(GL_FRONT, GL_EMISSION, zero);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, solid);
        if (halfScale) {
            glScalef(0.5f, 0.5f, 0.5f);
            glutSolidSphere(0.8, 16, 16);
        } else {
            glCallList(masked_blend_src::sphereList);
        }
        glPopMatrix();
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        return pixel(265, 240);
    };
    const Rgb asDrawn = sphere(false, false), longNormals = sphere(true, false), normalized = sphere(true, true);
    {   // scaled up: normals of length 0.5, darker
        freshState();
        masked_blend_src::init();
        masked_blend_src::reshape(kSize, kSize);
        GLfloat solid[] = {0.75, 0.75, 0.0, 1.0}, zero[] = {0, 0, 0, 1};
        glTranslatef(-0.15f, -0.15f, 8.0f);
        glMaterialfv(GL_FRONT, GL_EMISSION, zero);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, solid);
        glScalef(2, 2, 2);
        glutSolidSphere(0.2, 16, 16);
        const Rgb shortNormals = pixel(265, 240);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        EXPECT_LT(shortNormals.r, asDrawn.r - 30) << "normals of length 0.5 light it darker";
    }
    EXPECT_LESSON_SAYS("orbit_light", "Lighting uses the normals after the modelview matrix has transformed them. Scale the model up "
                                      "and they come out shorter, the shading darker; scale it down and they come out longer, the "
                                      "shading brighter, unless `glEnable(GL_NORMALIZE)` makes them unit length again.");
    EXPECT_EQ(asDrawn, (Rgb{189, 189, 10}));
    EXPECT_EQ(longNormals, (Rgb{255, 255, 255})) << "normals of length 2 light it brighter";
    EXPECT_EQ(normalized, asDrawn) << "GL_NORMALIZE gives them length 1 again";
    EXPECT_LESSON_SAYS("glossary", "GL uses the normal as it is given: the lighting sum expects length 1");
    EXPECT_LESSON_SAYS("glossary", "and a longer normal lights the surface brighter unless `GL_NORMALIZE` is on.");
    EXPECT_LESSON_SAYS("glossary", "A scale lengthens the normals: masked_blend's sphere drawn at half scale with radius 0.8 has "
                                   "normals of length 2, and its pixel (265, 240) goes from " + demo::str(asDrawn) + " to " +
                                   demo::str(longNormals) + ", back to " + demo::str(normalized) + " with `GL_NORMALIZE`.");
}

// ---- smooth_lines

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

// ---- smooth_cube

// A quad with a colour at each corner, drawn as smooth_cube draws, with glDrawElements and
// GL_QUADS, and as the two triangles the twin makes of it, {q0, q1, q3} and {q1, q2, q3}:
// llvmpipe's split is that one there, not {q0, q1, q2} and {q0, q2, q3}, which shades the quad
// otherwise. The split is the driver's: the same quad between glBegin and glEnd is split the
// other way.
TEST(SmoothCubeRules, LlvmpipeSplitsAQuadOfAnIndexListAsTheTwinDoes)
{
    SKIP_OFF_THE_MEASURED_GL();
    const GLfloat corner[4][2] = {{-0.8f, -0.7f}, {0.7f, -0.8f}, {0.8f, 0.6f}, {-0.6f, 0.8f}};
    const GLfloat colour[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    auto elements = [&](GLenum mode, std::vector<GLubyte> order) {
        freshState();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, corner);
        glColorPointer(3, GL_FLOAT, 0, colour);
        glDrawElements(mode, (GLsizei)order.size(), GL_UNSIGNED_BYTE, order.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        return backBuffer();
    };
    const std::vector<unsigned char> quad = elements(GL_QUADS, {0, 1, 2, 3});
    const std::vector<unsigned char> twins = elements(GL_TRIANGLES, {0, 1, 3, 1, 2, 3});
    const std::vector<unsigned char> other = elements(GL_TRIANGLES, {0, 1, 2, 0, 2, 3});
    EXPECT_TRUE(quad == twins) << "the quad is the triangles {q0, q1, q3} and {q1, q2, q3}";
    EXPECT_FALSE(quad == other) << "the other split shades it otherwise";
    freshState();
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glColor3fv(colour[k]);
        glVertex2fv(corner[k]);
    }
    glEnd();
    EXPECT_TRUE(backBuffer() == other) << "between glBegin and glEnd llvmpipe splits it the other way";
    EXPECT_LESSON_SAYS("smooth_cube", "each split into two triangles the way llvmpipe splits a quad of an index list");
}

// gluPerspective's frustum is cut at the far plane too: with the program's 1 and 20, a point
// at distance 19.9 is drawn and one at 20.1 is not, as one at 0.9 is not and one at 1.1 is.
TEST(SmoothCubeRules, TheFrustumIsCutAtTheNearAndTheFarPlane)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    struct Case {
        double distance;
        bool drawn;
    };
    const Case cases[] = {{0.9, false}, {1.1, true}, {19.9, true}, {20.1, false}};
    for (const Case &c : cases) {
        freshState();
        glMatrixMode(GL_PROJECTION);
        gluPerspective(30.0, 1.0, 1.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glPointSize(5);
        glColor3f(1, 1, 1);
        glBegin(GL_POINTS);
        glVertex3d(0, 0, -c.distance);
        glEnd();
        glPointSize(1);
        EXPECT_EQ(pixel(250, 250) == (Rgb{255, 255, 255}), c.drawn) << "a point at distance " << c.distance;
    }
    EXPECT_LESSON_SAYS("smooth_cube", "They give a frustum, a pyramid cut at the near plane and at the far plane.");
}


// The glossary's rules of blending, the colour buffer and the blend factors: a red at alpha 0.75
// over blue, with GL's starting factors (which replace), with the usual ones (three quarters of
// the new over a quarter of the old) and with GL_ONE, GL_ONE (the sum, whatever the alpha).
TEST(GlossaryRules, BlendFactorsAndTheColourBuffer)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    GLint bits = 0, src = 0, dst = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ZERO);
    struct Case {
        GLenum src, dst;
        bool blend;
        GLfloat alpha;
        Rgb result;
    };
    const Case cases[] = {
        {GL_ONE, GL_ZERO, false, 0.75f, {255, 0, 0}},             // blending off: alpha shows nowhere
        {GL_ONE, GL_ZERO, true, 0.75f, {255, 0, 0}},              // GL's starting factors replace
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, 0.75f, {191, 0, 64}},
        {GL_ONE, GL_ONE, true, 0.25f, {255, 0, 255}},             // the sum, whatever the alpha
    };
    for (const Case &c : cases) {
        freshState();
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(pixel(250, 250), (Rgb{0, 0, 255})) << "glClear set every pixel to the clear colour";
        if (c.blend)
            glEnable(GL_BLEND);
        glBlendFunc(c.src, c.dst);
        glColor4f(1, 0, 0, c.alpha);
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
        EXPECT_EQ(pixel(250, 250), c.result) << "factors " << c.src << ", " << c.dst << (c.blend ? "" : ", blending off");
        EXPECT_EQ(pixel(10, 10), (Rgb{0, 0, 255})) << "outside the rectangle";
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
    }
    glClearColor(1, 0.5f, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rgb half = pixel(0, 0);
    EXPECT_EQ(half.r, 255);
    EXPECT_TRUE(half.g == 127 || half.g == 128) << (int)half.g;
    EXPECT_EQ(demo::kTolerance, 3);
    EXPECT_LESSON_SAYS("glossary", "GL does not show it; with the usual blending factors (`GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA`) it "
                                   "is how much of the new colour to take, so 0.75 means three quarters of it over a quarter of "
                                   "what was there.");
    EXPECT_LESSON_SAYS("glossary", "Other factors may ignore it (`GL_ONE, GL_ONE` adds the colours whatever their alpha).");
    EXPECT_LESSON_SAYS("glossary", "Mixing the colour being drawn with the colour already in the window, instead of replacing it, by "
                                   "the factors `glBlendFunc` names.");
    EXPECT_LESSON_SAYS("glossary", "One step of an 8-bit colour channel, 0 to 255 in the window: 1.0 is level 255 and 0.5 is 127 or "
                                   "128.");
    EXPECT_LESSON_SAYS("glossary", "One of the two numbers `glBlendFunc` names: the source factor multiplies the colour being drawn, "
                                   "the destination factor the colour already in the colour buffer, and GL adds the two products. "
                                   "`GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA` takes alpha of the new colour and 1 - alpha of the old; "
                                   "`GL_ONE, GL_ONE` adds the two; GL starts with `GL_ONE, GL_ZERO`, which replaces the old colour.");
    EXPECT_LESSON_SAYS("glossary", "The picture GL keeps for a window: a colour for every pixel, with 8 bits a channel in the windows "
                                   "here (`GL_RED_BITS` is 8). `glClear(GL_COLOR_BUFFER_BIT)` sets every pixel to the "
                                   "`glClearColor`, a fragment that passes the tests is written into it (mixed with what is there "
                                   "where blending is on), and `glReadPixels` reads it back.");
}

// A fragment: what GL makes of a pixel a primitive covers, with a colour, a depth and a place;
// the depth test keeps the nearer, the depth mask off tests but hides nothing. The viewport,
// the matrices and normalised device coordinates: where a point lands.
TEST(GlossaryRules, FragmentsDepthViewportAndCoordinates)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto depthAt = [](int x, int y) {
        GLfloat d = -1;
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    auto square = [](GLfloat z, GLfloat r, GLfloat g, GLfloat b) {
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, z);
        glVertex3f(0.5f, -0.5f, z);
        glVertex3f(0.5f, 0.5f, z);
        glVertex3f(-0.5f, 0.5f, z);
        glEnd();
    };
    // A fragment's place, colour and depth: the point (0.5, 0, 0) with identity matrices, 2
    // pixels wide, so that it covers the four pixels around the window point (375, 250).
    freshState();
    glEnable(GL_DEPTH_TEST);
    glPointSize(2);
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    glVertex3f(0.5f, 0.0f, 0.0f);
    glEnd();
    glPointSize(1);
    for (int x = 373; x <= 376; x++)
        for (int y = 248; y <= 251; y++) {
            const bool inside = (x == 374 || x == 375) && (y == 249 || y == 250);
            EXPECT_EQ(pixel(x, y) == (Rgb{255, 255, 255}), inside) << "pixel " << x << ", " << y;
            EXPECT_NEAR(depthAt(x, y), inside ? 0.5 : 1.0, 1e-6) << "z = 0 at depth 0.5, elsewhere the cleared 1";
        }
    glDisable(GL_DEPTH_TEST);
    // The depth test: the nearer square drawn first stays; off, the last drawn covers.
    freshState();
    glEnable(GL_DEPTH_TEST);
    square(-0.5f, 1, 0, 0);   // nearer: z is -1 at the near plane with identity matrices
    square(0.5f, 0, 1, 0);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "the farther fragment was not kept";
    // The depth mask off: tested, but it writes no depth, so what comes after covers it.
    freshState();
    glEnable(GL_DEPTH_TEST);
    square(0.0f, 1, 0, 0);
    glDepthMask(GL_FALSE);
    square(0.5f, 0, 1, 0);   // farther than red: tested and dropped
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "a masked object is still tested";
    square(-0.5f, 0, 0, 1);   // nearer: drawn, but writes no depth
    glDepthMask(GL_TRUE);
    EXPECT_NEAR(depthAt(250, 250), 0.5, 1e-6) << "the masked blue left red's depth";
    square(-0.25f, 1, 1, 0);   // behind blue, in front of red: it covers blue
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 255, 0})) << "the masked square hid nothing";
    glDisable(GL_DEPTH_TEST);
    // The viewport: the view stretched to fill the lower-left quarter.
    freshState();
    glViewport(0, 0, 250, 250);
    glColor3f(1, 1, 0);
    glRectf(-1, -1, 1, 1);
    EXPECT_EQ(pixel(125, 375), (Rgb{255, 255, 0})) << "inside the viewport";
    EXPECT_EQ(pixel(375, 125), (Rgb{0, 0, 0})) << "outside it nothing is drawn";
    glViewport(0, 0, kSize, kSize);
    // glMatrixMode chooses the matrix the next call changes.
    freshState();
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 0, 0);
    GLfloat p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(p[12], 1.0f);
    EXPECT_EQ(m[12], 0.0f);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_LESSON_SAYS("glossary", "What GL makes for one pixel that a primitive (a point, a line or a polygon) covers: a colour, a "
                                   "depth and a place.");
    EXPECT_LESSON_SAYS("glossary", "The rectangle of the window that GL draws into, set by `glViewport` in pixels. The projection's "
                                   "view is stretched to fill it.");
    EXPECT_LESSON_SAYS("glossary", "`glMatrixMode` chooses which one the next matrix calls change.");
    EXPECT_LESSON_SAYS("glossary", "Each pixel keeps the depth of what was drawn there (the depth buffer); with `GL_DEPTH_TEST` "
                                   "enabled a new fragment is kept only if it is nearer than that.");
    EXPECT_LESSON_SAYS("glossary", "With `glDepthMask(GL_FALSE)` an object is still tested against depth but hides nothing itself, "
                                   "as a translucent object must.");
    EXPECT_LESSON_SAYS("glossary", "Where a vertex lands after the projection matrix and the division by its w: x, y and z from -1 "
                                   "to 1 across the view volume. The viewport maps x and y onto the window's pixels and z onto the "
                                   "depths 0 to 1: with both matrices the identity, GL draws the point (0.5, 0, 0) at the window "
                                   "point (375, 250) of a 500 x 500 window, at depth 0.5.");
}

// Orthographic keeps sizes whatever the distance; perspective makes far things smaller. A
// square 1 wide at distance 2 and at distance 4, its width in pixels.
TEST(GlossaryRules, OrthographicKeepsSizesPerspectiveShrinksFarThings)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto width = [](void (*project)(), double distance) {
        freshState();
        glMatrixMode(GL_PROJECTION);
        project();
        glMatrixMode(GL_MODELVIEW);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3d(-0.5, -0.5, -distance);
        glVertex3d(0.5, -0.5, -distance);
        glVertex3d(0.5, 0.5, -distance);
        glVertex3d(-0.5, 0.5, -distance);
        glEnd();
        int n = 0;
        for (int x = 0; x < kSize; x++)
            n += pixel(x, 250) == Rgb{255, 255, 255};
        return n;
    };
    void (*ortho)() = [] { glOrtho(-2, 2, -2, 2, 1, 10); };
    void (*ortho2D)() = [] { gluOrtho2D(-2, 2, -2, 2); };
    void (*frustum)() = [] { glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 10); };
    void (*perspective)() = [] { gluPerspective(53.13, 1, 1, 10); };
    EXPECT_EQ(width(ortho, 2), width(ortho, 4));
    EXPECT_EQ(width(ortho, 2), 125);
    EXPECT_EQ(width(ortho2D, 0), 125) << "gluOrtho2D: glOrtho with near -1 and far 1";
    EXPECT_EQ(width(frustum, 4) * 2, width(frustum, 2)) << "twice as far, half as wide";
    EXPECT_NEAR(width(perspective, 4) * 2, width(perspective, 2), 2);
    EXPECT_LESSON_SAYS("glossary", "Orthographic (`glOrtho`, `gluOrtho2D`) keeps sizes whatever the distance; perspective "
                                   "(`glFrustum`, `gluPerspective`) makes far things smaller, as an eye does.");
}

// Culling drops the polygons wound clockwise on screen, GL's back faces; flat shading takes
// the provoking vertex's colour, the last of a triangle's and of a quad's corners.
TEST(GlossaryRules, CullingAndTheProvokingVertex)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto triangle = [](bool clockwise) {
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.5f, -0.5f);
        if (clockwise) {
            glVertex2f(0.0f, 0.5f);
            glVertex2f(0.5f, -0.5f);
        } else {
            glVertex2f(0.5f, -0.5f);
            glVertex2f(0.0f, 0.5f);
        }
        glEnd();
    };
    for (bool clockwise : {false, true}) {
        freshState();
        glEnable(GL_CULL_FACE);
        triangle(clockwise);
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(pixel(250, 260) == (Rgb{255, 255, 255}), !clockwise) << (clockwise ? "clockwise" : "counter-clockwise");
    }
    freshState();
    glShadeModel(GL_FLAT);
    const GLfloat colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 3; k++) {
        glColor3fv(colours[k]);
        glVertex2f(k == 1 ? 0.9f : -0.9f, k == 2 ? 0.9f : -0.9f);
    }
    glEnd();
    EXPECT_EQ(pixel(100, 400), (Rgb{0, 0, 255})) << "a flat triangle in its last corner's colour";
    freshState();
    glShadeModel(GL_FLAT);
    glBegin(GL_QUADS);
    const GLfloat corner[4][2] = {{-0.9f, -0.9f}, {0.9f, -0.9f}, {0.9f, 0.9f}, {-0.9f, 0.9f}};
    for (int k = 0; k < 4; k++) {
        glColor3fv(colours[k]);
        glVertex2fv(corner[k]);
    }
    glEnd();
    EXPECT_EQ(pixel(100, 400), (Rgb{255, 255, 0})) << "a flat quad in its fourth corner's colour";
    EXPECT_EQ(pixel(400, 100), (Rgb{255, 255, 0})) << "both of its triangles";
    glShadeModel(GL_SMOOTH);
    EXPECT_LESSON_SAYS("glossary", "by default the back faces, those whose corners run clockwise on screen, which in a model wound "
                                   "as GL expects are the ones facing away from the eye.");
    EXPECT_LESSON_SAYS("glossary", "The vertex whose colour a whole primitive takes under `glShadeModel(GL_FLAT)`: GL takes the last "
                                   "of a triangle's three corners, and the last of a quad's four.");
}

// A vertex array is read at the draw call: the corners changed after glDrawElements change
// nothing drawn. Polygon smoothing on llvmpipe covers the same pixels, as hard.
TEST(GlossaryRules, VertexArraysAndPolygonSmoothing)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLfloat corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const GLfloat colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const GLubyte indices[4] = {0, 1, 2, 3};
    freshState();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glColorPointer(3, GL_FLOAT, 0, colours);
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, indices);
    for (auto &c : corners)
        c[0] += 10;   // moved out of view, after the call
    glFlush();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    const std::vector<unsigned char> fromArrays = backBuffer();
    EXPECT_NE(pixel(250, 250), (Rgb{0, 0, 0})) << "what was drawn stays";
    freshState();
    glBegin(GL_QUADS);
    const GLfloat at[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int k : indices) {
        glColor3fv(colours[k]);
        glVertex2fv(at[k]);
    }
    glEnd();
    const std::vector<unsigned char> byHand = backBuffer();
    int covered = 0, same = 0;
    for (size_t i = 0; i < byHand.size(); i += 3) {
        bool a = fromArrays[i] || fromArrays[i + 1] || fromArrays[i + 2], b = byHand[i] || byHand[i + 1] || byHand[i + 2];
        covered += b;
        same += a == b;
    }
    EXPECT_EQ(same, kSize * kSize) << "each index one corner: the same quad's pixels";

    auto triangle = [](bool smooth) {
        freshState();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE);
        if (smooth)
            glEnable(GL_POLYGON_SMOOTH);
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.7f, -0.6f);
        glVertex2f(0.8f, -0.3f);
        glVertex2f(-0.1f, 0.77f);
        glEnd();
        glDisable(GL_POLYGON_SMOOTH);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
        return backBuffer();
    };
    EXPECT_TRUE(triangle(true) == triangle(false)) << "llvmpipe smooths no polygon";
    EXPECT_LESSON_SAYS("glossary", "Corners (and their colours or normals) kept in the program's memory, which `glVertexPointer` and "
                                   "`glColorPointer` point GL at once `glEnableClientState` has turned them on; `glDrawElements` "
                                   "then draws from them by index, each index one corner. GL reads the arrays when the draw call is "
                                   "made: changing them afterwards does not change what was drawn.");
    EXPECT_LESSON_SAYS("glossary", "`glEnable(GL_POLYGON_SMOOTH)` asks GL to work out the coverage of a polygon's edge pixels and put "
                                   "it in alpha, as line smoothing does for lines, for blending to mix. llvmpipe ignores it: a "
                                   "polygon covers the same pixels, as hard at the edges, with it and without.");
}

// A single-buffered program (material_mouse) shows its picture with glFlush alone: its trace has
// no swap, and the window shows the sphere.
TEST(GlossaryRules, ASingleBufferedWindowShowsWhatGlFlushSends)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Image shown;
    std::vector<demo::Call> calls = demo::traceRun("material_mouse", [&](demo::App &app) { shown = app.settled(); });
    EXPECT_FALSE(demo::callsNamed(calls, "glFlush").empty());
    EXPECT_TRUE(demo::callsNamed(calls, "glXSwapBuffers").empty());
    EXPECT_TRUE(demo::colourAt(shown, 250, 250, Rgb{170, 170, 170}, demo::kExact)) << "the sphere, shown without a swap";
    EXPECT_LESSON_SAYS("glossary", "A single-buffered window shows its one picture while it is being drawn, and `glFlush` sends the "
                                   "drawing on its way.");
}

// Each window has a context of its own, with its own state; glutCreateWindow makes the new one
// current, and with none current GL answers nothing.
TEST(GlossaryRules, EveryCallGoesToTheCurrentContext)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    const int first = glutGetWindow();
    GLXContext firstContext = glXGetCurrentContext();
    glColor3f(1, 0, 0);
    glEnable(GL_BLEND);
    const int second = glutCreateWindow("second");
    EXPECT_NE(glXGetCurrentContext(), firstContext) << "glutCreateWindow made its own context current";
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[1], 1.0f) << "the new context starts white, whatever the first holds";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    Display *dpy = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    GLXContext secondContext = glXGetCurrentContext();
    ASSERT_TRUE(glXMakeCurrent(dpy, None, nullptr));
    EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "no context current: GL answers nothing";
    GLfloat range[2] = {-1, -1};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    EXPECT_EQ(range[0], -1.0f) << "a query without a context fills in nothing";
    ASSERT_TRUE(glXMakeCurrent(dpy, drawable, secondContext));
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    glutDestroyWindow(second);
    glutSetWindow(first);
    glXMakeCurrent(dpy, glXGetCurrentDrawable() ? glXGetCurrentDrawable() : drawable, firstContext);
    EXPECT_EQ(glXGetCurrentContext(), firstContext);
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[1], 0.0f) << "the first context kept its red";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    EXPECT_LESSON_SAYS("glossary", "The state GL keeps for a window (its matrices, the current colour, what is enabled, its lists) "
                                   "with the window's buffers. `glutCreateWindow` makes one and makes it current, and every GL call "
                                   "goes to the context current in the calling thread: with none current, GL answers nothing, and "
                                   "`glGetString(GL_VERSION)` gives a null pointer.");
    EXPECT_LESSON_SAYS("shaded_triangle", "`glutCreateWindow` makes the window, titled with `argv[0]`, the name the program was started "
                                          "by, and makes its [GL context](glossary.md#gl-context) (the GL state that belongs to this "
                                          "window, which every GL call works on) current, so only after it may `init` call GL.");
    EXPECT_LESSON_SAYS("smooth_lines", "The limits are queried once the window exists, since a GL query needs a "
                                       "[current context](glossary.md#gl-context).");
}

// Lighting: a normal given with glNormal lights a face by how it faces the light; colour
// material makes the current colour a material term, which lighting otherwise ignores; emission
// is what a material gives off with no light at all, ambient what every side gets alike.
TEST(GlossaryRules, NormalsColourMaterialAndTheFourTerms)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLfloat zero[4] = {0, 0, 0, 1}, emission[4] = {0, 0.5f, 0, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    GLfloat defaultDiffuse[4] = {0.8f, 0.8f, 0.8f, 1}, position[4] = {0, 0, 1, 0};
    // A square facing along z (nz 1: towards the light), in red where `red` (given between
    // glBegin and glEnd, where every GL takes it as a change of the current colour).
    auto litSquare = [&](GLfloat nz, bool red = false) {
        glBegin(GL_QUADS);
        if (red)
            glColor3f(1, 0, 0);
        glNormal3f(0, 0, nz);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0.5f, 0.5f);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
    };
    GLfloat noSpecular[4] = {0, 0, 0, 1};
    auto lit = [&] {
        freshState();
        // GL's starting material, whatever the probes before left.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, noSpecular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    };
    lit();
    glNormal3f(0, 0.6f, 0.8f);
    GLfloat n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_EQ(n[1], 0.6f) << "glNormal sets the current normal";
    litSquare(1);
    const Rgb facing = pixel(250, 250);
    lit();
    litSquare(-1);
    const Rgb away = pixel(250, 250);
    EXPECT_TRUE(demo::near(facing, demo::rgb(0.04 + 0.8, 0.04 + 0.8, 0.04 + 0.8), 1))
        << "ambient 0.2 * 0.2 and diffuse 0.8 facing the light: " << demo::str(facing);
    EXPECT_EQ(away, (Rgb{10, 10, 10})) << "facing away: the ambient alone";
    // GLUT's sphere comes with its normals: lit brighter at its middle than near its rim.
    lit();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 1, -1, 1, -1, 1);   // the eye looking down -z, as the programs have it
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glutSolidSphere(0.8, 32, 32);
    glDisable(GL_DEPTH_TEST);
    EXPECT_GT(pixel(250, 250).r, pixel(250, 60).r + 50) << "the middle faces the light, the rim turns away";
    // The current colour: ignored under lighting, the diffuse term with colour material.
    lit();
    litSquare(1, true);
    EXPECT_EQ(pixel(250, 250), facing) << "the red current colour is ignored";
    EXPECT_LESSON_SAYS("orbit_light", "With lighting on, its `glColor3f` would do nothing you can see.");
    lit();
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    litSquare(1, true);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, defaultDiffuse);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 10, 10})) << "red: the diffuse term, 0.04 + 1 in red, the ambient 0.04 elsewhere";
    // Emission with no light and no ambient: the material's own light.
    lit();
    glDisable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glMaterialfv(GL_FRONT, GL_EMISSION, emission);
    litSquare(1);
    const Rgb own = pixel(250, 250);
    glMaterialfv(GL_FRONT, GL_EMISSION, zero);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(own.r, 0);
    EXPECT_TRUE(own.g == 127 || own.g == 128) << (int)own.g;
    glColor3f(1, 1, 1);
    EXPECT_LESSON_SAYS("glossary", "The direction a surface faces at a point, given at each vertex (`glNormal`, or by GLUT's solid "
                                   "shapes).");
    EXPECT_LESSON_SAYS("glossary", "A mode in which the current colour (`glColor`) sets a material property, such as the diffuse "
                                   "colour, instead of being ignored under lighting.");
    EXPECT_LESSON_SAYS("glossary", "Three of the four terms of GL's lighting; the fourth, emission, is light the material gives off "
                                   "by itself.");
}

// Selection: the name stack's calls, and the depth words of a hit from the near plane to 0.999
// of the way to the far one, to the far plane, and beyond it (clipped there): what Mesa 22.3
// writes as the least and the greatest depth.
TEST(GlossaryRules, TheNameStackAndTheDepthWords)
{
    SKIP_OFF_THE_MEASURED_GL();
    const struct {
        float farZ;
        GLuint z2;
    } cases[] = {{0.999f, 4292819968u}, {1.0f, 0u}, {2.0f, 0u}};
    for (const auto &[farZ, z2] : cases) {
        freshState();
        GLuint buffer[64] = {0};
        glSelectBuffer(64, buffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(1);
        glPushName(2);
        glLoadName(3);   // the top, 2, replaced
        glBegin(GL_TRIANGLES);
        glVertex3f(-0.5f, -0.5f, -1);   // on the near plane
        glVertex3f(0.5f, -0.5f, farZ);
        glVertex3f(0, 0.5f, 0);
        glEnd();
        glPopName();     // closes the record of 1 3
        glLoadName(5);   // the top, now 1, replaced
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        GLint hits = glRenderMode(GL_RENDER);
        ASSERT_EQ(hits, 2);
        const std::vector<GLuint> records(buffer, buffer + 9);
        EXPECT_EQ(records, (std::vector<GLuint>{2, 0u, z2, 1, 3, 1, 2147483648u, 2147483648u, 5})) << "far corner at " << farZ;
    }
    // z = 0.999 of normalised device coordinates is the window depth (z + 1) / 2, scaled to 32 bits
    // in single precision.
    EXPECT_NEAR((0.999 + 1) / 2 * 4294967295.0, 4292819968.0, 256.0);
    EXPECT_LESSON_SAYS("glossary", "`glLoadName` replaces its top, `glPushName` and `glPopName` add and remove one, so a record can "
                                   "name a path such as column and row.");
    EXPECT_LESSON_SAYS("glossary", "A depth as selection stores it: an unsigned 32-bit number, 0 at the near plane and rising "
                                   "towards 4294967295 at the far one. Mesa 22.3 writes a depth on the far plane itself as 0: "
                                   "4294967295 rounds up to 2^32 in single precision, which wraps to 0. A triangle from the near "
                                   "plane to z = 0.999 in [normalised device coordinates](#normalised-device-coordinates), a depth "
                                   "of " + demo::fixed((0.999 + 1) / 2, 4) + ", gives 0 and 4292819968; one that reaches the far "
                                   "plane gives 0 and 0.");
}

} // namespace
