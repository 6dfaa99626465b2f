// docs/lessons/smooth_cube.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#define GL_GLEXT_PROTOTYPES   // the framebuffer object of the saturate probe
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
#include <cstring>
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
#undef main

#include "lesson_blending.h"
#include "lesson_probes.h"

using demo::Image;
using demo::Rgb;
using demo::folded;
using demo::num;

namespace {

struct Mean { Rgb colour; int pixels; };

Mean meanOfCube(const Image &img)
{
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (Rgb p : img.pixels)
        if (p != Rgb{0, 0, 0}) {
            n++;
            for (int c = 0; c < 3; c++)
                sum[c] += p[c];
        }
    auto m = [&](int c) { return n ? (int)lround((double)sum[c] / n) : 0; };
    return Mean{Rgb{m(0), m(1), m(2)}, n};
}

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

void resetCubeState()
{
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, kSize, kSize);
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

// ---- The maths

TEST(SmoothCubeLesson, TheFarFacesCoverWhatTheOddOneLeavesAndThePerspectiveNumbers)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace smooth_cube_src;
    polySmooth = 1;
    // Every fragment written white (a logic op replaces blending), front faces culled: the
    // pixels that the far faces other than quad {1, 5, 6, 2}, itself taken for a front face,
    // cover.
    auto farFacesWhite = [] {
        glCullFace(GL_FRONT);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_SET);
    };
    Image far = drawInProcess(200, 200, init, farFacesWhite, reshape, display);
    GLdouble projection[16];
    Image start = drawInProcess(200, 200, init, unchanged, reshape, display,
                                [&] { glGetDoublev(GL_PROJECTION_MATRIX, projection); });
    Image noCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    // The far faces' own colours, added over black: what taking culling away adds.
    Image farAlone = drawInProcess(200, 200, init, [] { glCullFace(GL_FRONT); }, reshape, display);
    const int level = topLevel();
    int covered = 0, changed = 0, outline = 0, patch, white = 0, whiteNoCulling = 0;
    for (size_t i = 0; i < far.pixels.size(); i++) {
        bool f = far.pixels[i] == Rgb{255, 255, 255};
        covered += f;
        changed += f && noCulling.pixels[i] != start.pixels[i];
        outline += start.pixels[i] != Rgb{0, 0, 0};
        white += start.pixels[i] == Rgb{level, level, level};
        whiteNoCulling += noCulling.pixels[i] == Rgb{level, level, level};
        EXPECT_TRUE(f || noCulling.pixels[i] == start.pixels[i]) << "a change outside the far faces";
        // Where nothing changes, each channel gained nothing or was at the top already.
        for (int c = 0; c < 3; c++)
            if (f && noCulling.pixels[i] == start.pixels[i]) {
                EXPECT_TRUE(farAlone.pixels[i][c] == 0 || start.pixels[i][c] == level)
                    << "pixel " << i % start.width << ", " << i / start.width << " channel " << c;
            }
    }
    patch = outline - covered;
    EXPECT_EQ(covered, 2128);
    EXPECT_EQ(changed, 2125);
    EXPECT_LESSON_SAYS("smooth_cube", "They cover the other " + std::to_string(covered) + " pixels (" +
                                          std::to_string(outline) + " - " + std::to_string(patch) + ")");
    EXPECT_LESSON_SAYS("smooth_cube", "onto " + std::to_string(patch) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", "Of those " + std::to_string(covered) + ", " + std::to_string(changed) +
                                          " change colour; in the other " + std::to_string(covered - changed));
    EXPECT_LESSON_SAYS("smooth_cube", "in the other " + std::to_string(covered - changed) +
                                          " what the far face adds rounds to nothing or meets channels already at " +
                                          std::to_string(level) + ". The cube does not wash out to white:");
    EXPECT_EQ(whiteNoCulling, white);

    // The cube as drawCube hands it to GL, read from a trace of the program: its corners, their
    // colours and the quads of the index list (the bytes apitrace recorded of the arrays when the
    // draw read them), and the translation display makes.
    const std::vector<demo::Call> traced =
        demo::traceRun("smooth_cube", [](demo::App &app) { app.settled(); }, demo::Options(), demo::Blobs::Read);
    auto firstWithBlob = [&](const char *call) {
        for (const demo::Call &c : traced)
            if (c.name == call && !c.blob.empty())
                return c;
        ADD_FAILURE() << "no " << call << " with its array in the trace";
        return demo::Call{};
    };
    const demo::Call vertexArray = firstWithBlob("glVertexPointer"), colourArray = firstWithBlob("glColorPointer"),
                     drawn = firstWithBlob("glDrawElements");
    const std::vector<demo::Call> shifts = demo::callsNamed(traced, "glTranslatef");
    ASSERT_EQ(vertexArray.blob.size(), 8 * 3 * sizeof(float)) << "eight corners of three floats";
    ASSERT_EQ(colourArray.blob.size(), 8 * 4 * sizeof(float)) << "eight colours of four floats";
    ASSERT_FALSE(shifts.empty());
    const int cubeIndexCount = (int)drawn.arg("count");
    ASSERT_EQ(drawn.blob.size(), (size_t)cubeIndexCount) << "one byte an index";
    auto floatAt = [](const std::string &bytes, int i) {
        float f;
        memcpy(&f, bytes.data() + i * sizeof f, sizeof f);
        return f;
    };
    auto corner = [&](int n, int axis) { return floatAt(vertexArray.blob, n * 3 + axis); };
    auto colour = [&](int n, int channel) { return floatAt(colourArray.blob, n * 4 + channel); };
    auto index = [&](int k) { return (int)(unsigned char)drawn.blob[k]; };
    EXPECT_EQ(cubeIndexCount, 6 * 4) << "six quads";
    EXPECT_LESSON_SAYS("smooth_cube", "draws all " + std::to_string(cubeIndexCount) +
                                          " corners of the six quads from the index list, instead of " +
                                          std::to_string(cubeIndexCount) + " `glVertex` and `glColor` calls");
    double alpha = colour(0, 3);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(colour(n, 3), alpha) << "corner " << n;
    EXPECT_LESSON_SAYS("smooth_cube", "with every corner's alpha " + demo::fixed(alpha, 1));
    EXPECT_LESSON_SAYS("smooth_cube", "Inside a face alpha is " + num(alpha) + " and the face's colour is simply added");
    // Which bit of the corner's number each channel is.
    int bitOf[3] = {-1, -1, -1};
    for (int c = 0; c < 3; c++)
        for (int bit = 0; bit < 3; bit++) {
            bool follows = true;
            for (int n = 0; n < 8; n++)
                follows = follows && colour(n, c) == ((n >> bit) & 1);
            if (follows)
                bitOf[c] = bit;
        }
    EXPECT_LESSON_SAYS("smooth_cube", "red is bit " + std::to_string(bitOf[0]) + " of the number, green bit " +
                                          std::to_string(bitOf[1]) + ", blue bit " + std::to_string(bitOf[2]));
    // The two far faces that culling removes: the bottom (every corner at the lowest y) and the
    // back (the lowest z); the red corners on both, on the bottom alone, on the back alone.
    auto quadAt = [&](int axis) {
        float lowest = corner(0, axis);
        for (int n = 0; n < 8; n++)
            lowest = std::min(lowest, corner(n, axis));
        for (int q = 0; q < 6; q++) {
            bool all = true;
            for (int k = 0; k < 4; k++)
                all = all && corner(index(q * 4 + k), axis) == lowest;
            if (all)
                return q;
        }
        return -1;
    };
    const int bottom = quadAt(1), back = quadAt(2);
    ASSERT_TRUE(bottom >= 0 && back >= 0);
    auto on = [&](int q, int n) {
        for (int k = 0; k < 4; k++)
            if (index(q * 4 + k) == n)
                return true;
        return false;
    };
    int onBoth = -1, bottomOnly = -1, backOnly = -1;
    for (int n = 0; n < 8; n++) {
        if (colour(n, 0) != 1)
            continue;
        if (on(bottom, n) && on(back, n))
            onBoth = n;
        else if (on(bottom, n))
            bottomOnly = n;
        else if (on(back, n))
            backOnly = n;
    }
    ASSERT_TRUE(onBoth >= 0 && bottomOnly >= 0 && backOnly >= 0);
    auto is = [&](int n, int r, int g, int b) { return colour(n, 0) == r && colour(n, 1) == g && colour(n, 2) == b; };
    EXPECT_TRUE(is(onBoth, 1, 0, 0)) << "red";
    EXPECT_TRUE(is(bottomOnly, 1, 0, 1)) << "magenta";
    EXPECT_TRUE(is(backOnly, 1, 1, 0)) << "yellow";
    const Mean s = meanOfCube(start), n = meanOfCube(noCulling);
    EXPECT_GT(n.colour.r - s.colour.r, std::max(n.colour.g - s.colour.g, n.colour.b - s.colour.b)) << "mostly red";
    EXPECT_LESSON_SAYS("smooth_cube", "It mostly gains red: red corner " + std::to_string(onBoth) + " lies on both far faces, magenta corner " +
                                          std::to_string(bottomOnly) + " on the bottom one and yellow corner " +
                                          std::to_string(backOnly) + " on the back one");

    // The depth-tested mode does not change without culling: the depth test hides the far faces.
    polySmooth = 0;
    Image tested = drawInProcess(200, 200, init, unchanged, reshape, display);
    Image testedNoCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    polySmooth = 1;
    EXPECT_FALSE(demo::samePicture(tested, start, demo::kTolerance));
    EXPECT_TRUE(demo::samePicture(testedNoCulling, tested, demo::kExact));
    EXPECT_LESSON_SAYS("smooth_cube", "The depth-tested mode does not change, since the depth test hides the far faces");

    // The projection reshape sets, read back from GL: gluPerspective(fovy, aspect, zNear, zFar)
    // is f / aspect, f, (zFar + zNear) / (zNear - zFar) and 2 zFar zNear / (zNear - zFar) on its
    // diagonal and below it, f = 1 / tan(fovy / 2); and the cube's distance, display's shift.
    const double pi = acos(-1.0), f = projection[5];
    const double fovy = 2 * atan(1 / f) * 180 / pi, aspect = f / projection[0];
    const double zNear = projection[14] / (projection[10] - 1), zFar = projection[14] / (projection[10] + 1);
    const double distance = -shifts[0].arg("z");
    EXPECT_TRUE(shifts[0].arg("x") == 0 && shifts[0].arg("y") == 0) << "straight ahead";
    Image window;
    {
        START(app, "smooth_cube");
        window = app.settled();
    }
    const double height = window.height;
    EXPECT_NEAR(aspect, (double)window.width / window.height, 1e-6) << "the window's own aspect";
    EXPECT_LESSON_SAYS("smooth_cube", "matrix moves the cube " + num(distance) + " units in front of the eye");
    EXPECT_LESSON_SAYS("smooth_cube", "`fovy`, " + num(fovy, 2) + " degrees: the field of view");
    EXPECT_LESSON_SAYS("smooth_cube", "how much wider than tall the view is, " + num(aspect, 2) + " in the " +
                                          std::to_string(window.width) + " x " + std::to_string(window.height) + " window");
    // The cube's corners lie at most half its diagonal, sqrt(3) / 2, from its centre.
    EXPECT_TRUE(zNear < distance - sqrt(3) / 2 && distance + sqrt(3) / 2 < zFar);
    EXPECT_LESSON_SAYS("smooth_cube", "`zNear` " + num(zNear, 3) + " and `zFar` " + num(zFar, 3) +
                                          ": the distances from the eye between which things are drawn; the cube, about " +
                                          num(distance) + " away, lies well inside");
    const double top = zNear * tan(fovy / 2 * pi / 180), tall = 2 * distance * top, side = zNear / projection[0];
    EXPECT_NEAR(side, top * aspect, 1e-6);
    EXPECT_LESSON_SAYS("smooth_cube", "zNear * tan(fovy / 2) = " + num(zNear, 3) + " * tan(" + num(fovy / 2, 2) + " degrees) = " +
                                          demo::fixed(top, 3));
    EXPECT_LESSON_SAYS("smooth_cube", "the bottom at -" + demo::fixed(top, 3) + ", and the sides at " +
                                          demo::fixed(side / aspect, 3) + " * aspect either way");
    EXPECT_LESSON_SAYS("smooth_cube", "the cube's centre, " + num(distance) + " away, the view is 2 * " + num(distance) + " * " +
                                          demo::fixed(top, 3) + " = " + demo::fixed(tall, 2) + " units tall");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(window.height) + " pixels of height give " + demo::fixed(height / tall, 1) +
                                          " pixels a unit");
    EXPECT_LESSON_SAYS("smooth_cube", "`gluPerspective(30.0, (GLfloat)w / (GLfloat)h, 1.0, 20.0)`");
    EXPECT_LESSON_SAYS("smooth_cube", "`glTranslatef(0.0, 0.0, -8.0)`");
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

// The front-to-back way the lesson names and the program does not use: with
// glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE) a fragment adds min(its alpha, 1 - destination
// alpha) of its colour and its alpha to the pixel's, so a full pixel takes nothing more.
TEST(SmoothCubeLesson, SaturateAddsOnlyTheShareOfThePixelNotYetCovered)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GT(alphaBits, 0) << "no destination alpha to read";
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    glViewport(0, 0, 4, 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE);
    glReadBuffer(GL_FRONT);
    // One fragment of white, alpha `alpha`, over black whose alpha is `covered`: what it leaves.
    auto add = [](double covered, double alpha, int times) {
        glClearColor(0, 0, 0, (GLfloat)covered);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, (GLfloat)alpha);
        for (int i = 0; i < times; i++)
            glRectf(-1, -1, 1, 1);
        glFinish();
        GLubyte px[4];
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::pair{(int)px[0], (int)px[3]};
    };
    struct Case { double covered, alpha; int times; int red, alphaAfter; } cases[] = {
        {0.0, 0.4, 1, (int)lround(0.4 * 255), (int)lround(0.4 * 255)},    // its alpha, the smaller
        {0.75, 1.0, 1, (int)lround(0.25 * 255), 255},                     // 1 - 0.75, the share left
        {0.75, 1.0, 3, (int)lround(0.25 * 255), 255},                     // full: nothing more
    };
    for (const Case &c : cases) {
        auto [red, alpha] = add(c.covered, c.alpha, c.times);
        EXPECT_NEAR(red, c.red, 1) << c.covered << " covered, alpha " << c.alpha << ", " << c.times << " times";
        EXPECT_NEAR(alpha, c.alphaAfter, 1) << c.covered << " covered, alpha " << c.alpha;
    }
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    EXPECT_LESSON_SAYS("smooth_cube", "`glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE)`, whose [source factor](glossary.md#source-and-destination) "
                                      "is the smaller of "
                                      "the fragment's alpha and 1 - the destination alpha");
    EXPECT_LESSON_SAYS("smooth_cube", "Each fragment adds its coverage to the destination alpha too, so once a pixel is "
                                      "full nothing more is added");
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

TEST(SmoothCubeLesson, WithoutCullingEachPixelGainsOneFarFaceAndTheOutlineStays)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_cube");
    Image start = app.settled();
    app.key('t');
    Image tested = app.waitChange(start);
    using namespace smooth_cube_src;
    polySmooth = 1;
    EXPECT_TRUE(demo::samePicture(drawInProcess(200, 200, init, unchanged, reshape, display),
                                  start, demo::kExact));   // the same drawing
    Image noCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);

    Mean s = meanOfCube(start), t = meanOfCube(tested), n = meanOfCube(noCulling);
    EXPECT_EQ(s.colour, (Rgb{161, 175, 172}));
    EXPECT_EQ(n.colour, (Rgb{204, 184, 183}));
    EXPECT_EQ(t.colour, (Rgb{141, 167, 161}));
    EXPECT_EQ(s.pixels, 3676);
    EXPECT_EQ(n.pixels, s.pixels) << "the same outline";
    EXPECT_EQ(t.pixels, s.pixels) << "the same outline";
    for (const Mean &m : {s, n, t})
        EXPECT_LESSON_SAYS("smooth_cube", demo::str(m.colour));
    EXPECT_LESSON_SAYS("smooth_cube", "3676 pixels");

    // The far x1 face at start, and the other far faces without culling, reach different
    // pixels: no pixel gains two.
    int atStart = 0, withoutCulling = 0, both = 0, white = 0, whiteNoCulling = 0, whiteInBoth = 0;
    for (size_t i = 0; i < start.pixels.size(); i++) {
        bool a = start.pixels[i] != tested.pixels[i], b = noCulling.pixels[i] != start.pixels[i];
        atStart += a;
        withoutCulling += b;
        both += a && b;
        white += start.pixels[i] == Rgb{255, 255, 255};
        whiteNoCulling += noCulling.pixels[i] == Rgb{255, 255, 255};
        whiteInBoth += start.pixels[i] == Rgb{255, 255, 255} && noCulling.pixels[i] == Rgb{255, 255, 255};
    }
    EXPECT_EQ(atStart, 1548);
    EXPECT_EQ(withoutCulling, 2125);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(white, 370);
    EXPECT_EQ(whiteNoCulling, white) << "no more white without culling";
    EXPECT_EQ(whiteInBoth, white) << "and the same pixels white";
    EXPECT_LESSON_SAYS("smooth_cube", "the same " + std::to_string(whiteInBoth) + " pixels are white at start and without culling.");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(atStart) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(withoutCulling) + " change colour");


    // Where polygon smoothing works, edge pixels would be partly covered and fainter than the
    // face; on llvmpipe the outline is the same pixels in both modes.
    for (size_t i = 0; i < start.pixels.size(); i++)
        ASSERT_EQ(start.pixels[i] == (Rgb{0, 0, 0}), tested.pixels[i] == (Rgb{0, 0, 0}))
            << "pixel " << i % start.width << ", " << i / start.width;
    EXPECT_LESSON_SAYS("smooth_cube", "the same 3676 pixels");
}

// ---- The key calls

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

// ---- In core-profile GL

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

// ---- Questions

TEST(SmoothCubeLesson, QuestionsAPressTheFarFaceWithoutCullingAndAWiderWindow)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int patchX = 120, patchY = 80, lowX = 80, lowY = 120;
    Image start, tested, wide, unculled;
    {
        START(app, "smooth_cube");
        start = app.settled();
        tested = demo::act(app, "keys t", start);
    }
    {
        START(app, "smooth_cube");
        wide = demo::act(app, "resize 400 200", app.settled());
    }
    {
        START(app, "smooth_cube", variant("smooth_cube", "no-culling"));
        unculled = app.settled();
    }
    // t: the patch loses the far face, the lower left stays.
    const Rgb p0 = start.at(patchX, patchY), p1 = tested.at(patchX, patchY), low = start.at(lowX, lowY);
    EXPECT_NE(p0, p1);
    EXPECT_EQ(tested.at(lowX, lowY), low);
    EXPECT_LESSON_SAYS("smooth_cube", "Only " + said(patchX, patchY) + ": from " + demo::str(p0) + " to " + demo::str(p1));
    EXPECT_LESSON_SAYS("smooth_cube", "Pixel " + said(lowX, lowY) + " has no far face");
    EXPECT_TRUE(patchX > start.width / 2 && patchY < start.height / 2) << "the upper right";
    EXPECT_TRUE(lowX < start.width / 2 && lowY > start.height / 2) << "the lower left";
    EXPECT_GT(p0.r + p0.g + p0.b, p1.r + p1.g + p1.b) << "brighter with the far face";
    EXPECT_LESSON_SAYS("smooth_cube", "Pixel " + said(patchX, patchY) + " lies in the bright patch at the upper right, pixel " +
                                          said(lowX, lowY) + " at the lower left");
    EXPECT_LESSON_SAYS("smooth_cube", "Without culling, what becomes of pixel " + said(lowX, lowY) + "?");
    EXPECT_LESSON_SAYS("smooth_cube", "stays " + demo::str(low));
    // No culling: the bottom face adds red and blue, no green.
    const Rgb u = unculled.at(lowX, lowY);
    EXPECT_GT(u.r, low.r);
    EXPECT_GT(u.b, low.b);
    EXPECT_EQ(u.g, low.g);
    EXPECT_LESSON_SAYS("smooth_cube", demo::str(u) + ": the far face behind it");
    // The experiment's two pixels: in front of the back face, yellower (red and green gained);
    // in front of the bottom face, pinker (red and blue gained).
    const Rgb left0 = start.at(75, 100), left1 = unculled.at(75, 100), low0 = start.at(90, 120), low1 = unculled.at(90, 120);
    EXPECT_TRUE(left1.r > left0.r && left1.g > left0.g && left1.b == left0.b) << demo::str(left0) << " to " << demo::str(left1);
    EXPECT_TRUE(low1.r > low0.r && low1.g == low0.g && low1.b > low0.b) << demo::str(low0) << " to " << demo::str(low1);
    EXPECT_LESSON_SAYS("smooth_cube", "turns a brighter yellow: " + said(75, 100) + " goes from " + demo::str(left0) + " to " +
                                          demo::str(left1) + ". The lower part, in front of the bottom face, turns pink: " +
                                          said(90, 120) + " goes from " + demo::str(low0) + " to " + demo::str(low1));
    // 400 x 200: the same cube, centred; the aspect widens the view and the height stays.
    Mean w = meanOfCube(wide);
    EXPECT_EQ(w.pixels, meanOfCube(start).pixels);
    EXPECT_TRUE(demo::containsAt(wide, start, 100, 0, demo::kSameState));
    EXPECT_LESSON_SAYS("smooth_cube", "The same size, " + std::to_string(w.pixels) + " pixels, in the middle");
    EXPECT_EQ(wide.height, start.height);
    EXPECT_LESSON_SAYS("smooth_cube", "Make the window " + std::to_string(wide.width) + " pixels wide and " +
                                          std::to_string(wide.height) + " tall");
    EXPECT_LESSON_SAYS("smooth_cube", "aspect becomes " + num((double)wide.width / wide.height) +
                                          ", which widens the view, while `fovy` still spans the same " +
                                          std::to_string(wide.height) + " pixels of");
}

} // namespace
