// jitter_persp's own functions, run in this process with a real GL context: the frustum that
// accFrustum sets, the picture of one pass against the program's eight-pass display, and the
// sums that stand in for the accumulation buffer where the window has none.
#include "accum_buffer.h"
#include "context.h"
#include "scene.h"

#include <GL/glut.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <vector>

// From jitter_persp.cpp, which is compiled into this test.
void accFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                GLdouble, GLdouble, GLdouble);
void accPerspective(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                    GLdouble, GLdouble);
void display(void);
void reshape(int, int);

namespace {

void ensureWindow()
{
    static bool made = false;
    if (made)
        return;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
    init();
    reshape(250, 250);
    made = true;
}

std::vector<GLdouble> matrix(GLenum which)
{
    std::vector<GLdouble> m(16);
    glGetDoublev(which, m.data());
    return m;
}

TEST(AccFrustum, ZeroOffsetsGiveExactlyTheFrustumOfItsBounds)
{
    ensureWindow();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.3, 0.5, -0.2, 0.4, 1.0, 15.0);
    std::vector<GLdouble> want = matrix(GL_PROJECTION_MATRIX);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);   // accFrustum must reset this
    accFrustum(-0.3, 0.5, -0.2, 0.4, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), want);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    std::vector<GLdouble> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), identity);
}

// Where a point lands in window coordinates under the current matrices and viewport.
void project(double x, double y, double z, double *wx, double *wy)
{
    GLdouble mv[16], pr[16], wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, y, z, mv, pr, vp, wx, wy, &wz);
}

TEST(AccFrustum, PixelOffsetMovesTheImageAndEyeOffsetKeepsTheFocusPlane)
{
    ensureWindow();
    double x0, y0, x1, y1;
    accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    project(0.3, -0.2, -5.0, &x0, &y0);
    accPerspective(50.0, 1.0, 1.0, 15.0, 0.25, -0.5, 0.0, 0.0, 1.0);
    project(0.3, -0.2, -5.0, &x1, &y1);
    EXPECT_NEAR(x1 - x0, 0.25, 1e-4);   // right by a quarter pixel
    EXPECT_NEAR(y1 - y0, -0.5, 1e-4);   // down by half a pixel

    accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.2, 0.1, 5.0);
    project(0.3, -0.2, -5.0, &x1, &y1);   // on the focus plane: unmoved
    EXPECT_NEAR(x1, x0, 1e-4);
    EXPECT_NEAR(y1, y0, 1e-4);
    double xn0, yn0, xn1, yn1;
    accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, 5.0);
    project(0.3, -0.2, -2.0, &xn0, &yn0);
    accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.2, 0.1, 5.0);
    project(0.3, -0.2, -2.0, &xn1, &yn1);  // nearer than the focus plane: moved
    EXPECT_GT(fabs(xn1 - xn0), 1.0);
    EXPECT_GT(fabs(yn1 - yn0), 0.5);
}

int distinctColours()
{
    std::vector<unsigned char> px(250 * 250 * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 250, 250, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    std::set<int> seen;
    for (size_t i = 0; i < px.size(); i += 3)
        seen.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
    return (int)seen.size();
}

TEST(JitterPerspDisplay, EightPassesMakeFarMoreColoursThanOnePass)
{
    ensureWindow();
    reshape(250, 250);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    displayObjects(-5.0);
    glFinish();
    int one = distinctColours();
    display();
    glFinish();
    int eight = distinctColours();
    EXPECT_GT(eight, 3 * one) << "one pass " << one << ", eight passes " << eight;
}

// Pixel (x, y) of the front buffer, bottom-left origin, as 8-bit RGB.
std::vector<int> frontPixel(int x, int y)
{
    unsigned char p[4];
    glReadBuffer(GL_FRONT);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Fills the left or right half of the 250 x 250 window, or all of it, with one colour.
void fill(int x, int w, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, 0, w, 250);
    glClearColor(r, g, b, 0.0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void expectNear(const std::vector<int> &got, const std::vector<int> &want, const char *where)
{
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(got[c], want[c], 1) << where << ", channel " << c;
}

// Three passes with different weights, then a return with depth test, blending, a colour mask
// and a pixel zoom in force that would each spoil a plain glDrawPixels: the sum arrives exact
// and every one of those settings is back afterwards.
TEST(AccumInMemory, SumsWeightedPassesAndReturnsThemPastTheDrawingState)
{
    ensureWindow();
    setenv("DEMO_ACCUM", "memory", 1);
    reshape(250, 250);
    accumClear();
    fill(0, 250, 1.0, 0.0, 0.0);
    accum(GL_ACCUM, 0.5);
    fill(0, 250, 0.0, 0.4, 0.0);
    accum(GL_ACCUM, 0.25);
    fill(0, 125, 0.0, 0.0, 1.0);   // the right half keeps the green
    accum(GL_ACCUM, 0.25);

    fill(0, 250, 1.0, 1.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0, 4.0, 5.0);
    glMatrixMode(GL_PROJECTION);
    accum(GL_RETURN, 1.0);
    glFinish();

    expectNear(frontPixel(10, 10), {128, 26, 64}, "left half");     // 0.5 red, 0.1 green, 0.25 blue
    expectNear(frontPixel(240, 240), {128, 51, 0}, "right half");   // 0.5 red, 0.2 green
    GLint func, mode;
    GLboolean mask[4];
    GLfloat zoom, mv[16];
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetFloatv(GL_ZOOM_X, &zoom);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(func, GL_NEVER);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(mask[0]);
    EXPECT_EQ(zoom, 2.0f);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_EQ(mv[12], 3.0f);
    EXPECT_EQ(mv[14], 5.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // A clear starts the sum again, and a return clamps what it scales past 1.
    accumClear();
    fill(0, 250, 0.6, 0.2, 0.0);
    accum(GL_ACCUM, 1.0);
    accum(GL_RETURN, 2.0);
    glFinish();
    expectNear(frontPixel(10, 10), {255, 102, 0}, "after a clear, returned twice over");
    init();   // the scene's own state again for the other tests
    unsetenv("DEMO_ACCUM");
}

// A viewport away from the window's corner: the sum covers that viewport alone, read from its
// own corner and returned there, and the rest of the window keeps what it shows.
TEST(AccumInMemory, SumsAndReturnsTheViewportWhereverItLies)
{
    ensureWindow();
    setenv("DEMO_ACCUM", "memory", 1);
    const int vx = 40, vy = 30, vw = 120, vh = 90;
    glViewport(vx, vy, vw, vh);
    accumClear();
    fill(0, 250, 1.0, 0.0, 0.0);       // red about the viewport
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glClearColor(0.0, 1.0, 0.0, 0.0);   // green inside it
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    accum(GL_ACCUM, 1.0);
    fill(0, 250, 0.0, 0.0, 1.0);       // then blue everywhere
    accum(GL_RETURN, 1.0);
    glFinish();
    const int inside[][2] = {{vx, vy}, {vx + vw - 1, vy + vh - 1}, {vx + vw / 2, vy + vh / 2}};
    const int outside[][2] = {{vx - 1, vy}, {vx, vy - 1}, {vx + vw, vy + vh - 1}, {vx + vw - 1, vy + vh}, {5, 5}};
    for (auto &p : inside)
        expectNear(frontPixel(p[0], p[1]), {0, 255, 0}, ("inside the viewport at " + std::to_string(p[0]) + ", " + std::to_string(p[1])).c_str());
    for (auto &p : outside)
        expectNear(frontPixel(p[0], p[1]), {0, 0, 255}, ("outside the viewport at " + std::to_string(p[0]) + ", " + std::to_string(p[1])).c_str());
    reshape(250, 250);
    init();
    unsetenv("DEMO_ACCUM");
}

} // namespace
