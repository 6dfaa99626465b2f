// docs/lessons/glossary.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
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

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way.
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
#undef main

#include "lesson_probes.h"

using demo::Rgb;

namespace {

// ---- Alpha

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

// ---- Normalised device coordinates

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

// ---- Orthographic and perspective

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

// ---- Culling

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

// A white triangle wound one way or the other on screen, culled as `cull` sets up: whether it
// shows at the window's centre.
bool triangleShows(bool clockwise, void (*cull)())
{
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    cull();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(clockwise ? 0.0f : 0.5f, clockwise ? 0.5f : -0.5f);
    glVertex2f(clockwise ? 0.5f : 0.0f, clockwise ? -0.5f : 0.5f);
    glEnd();
    glFinish();
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    unsigned char p[3] = {0, 0, 0};
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

TEST(GlossaryMends, CullingDropsTheFacesGlCullFaceNames)
{
    SKIP_OFF_THE_MEASURED_GL();
    struct {
        const char *what;
        void (*cull)();
        bool clockwiseShows, counterClockwiseShows;
    } cases[] = {
        {"the defaults", [] {}, false, true},
        {"glCullFace(GL_FRONT)", [] { glCullFace(GL_FRONT); }, true, false},
        {"glFrontFace(GL_CW)", [] { glFrontFace(GL_CW); }, true, false},
        {"glFrontFace(GL_CW) and glCullFace(GL_FRONT)", [] { glFrontFace(GL_CW); glCullFace(GL_FRONT); }, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(triangleShows(true, c.cull), c.clockwiseShows) << c.what << ": the clockwise triangle";
        EXPECT_EQ(triangleShows(false, c.cull), c.counterClockwiseShows) << c.what << ": the counter-clockwise triangle";
    }
    EXPECT_LESSON_SAYS("glossary", "Dropping, before they are drawn, the faces that `glCullFace` names, while `GL_CULL_FACE` is on:");
    EXPECT_LESSON_SAYS("glossary", "`glCullFace(GL_FRONT)` drops the front faces instead, and `glFrontFace(GL_CW)` makes the "
                                   "clockwise side the front.");
}

// ---- Single and double buffering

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

// ---- GL context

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

// ---- Vertex array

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

// ---- Colour material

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

// ---- Normal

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

// ---- Depth word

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
