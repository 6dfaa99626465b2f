// jitter_persp's own functions, run in this process with a real GL context: the frustum that
// accFrustum sets, and the picture of one pass against the program's eight-pass display.
#include "context.h"
#include "scene.h"

#include <GL/glut.h>
#include <cmath>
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

} // namespace
