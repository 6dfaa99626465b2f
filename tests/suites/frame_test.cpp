// The aspect-fit operations, called in-process with a real GL context on the private display.
#include "demo_frame.h"
#include "context.h"

#include <GL/glut.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

void ensureContext() { demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64); }

struct Bounds {
    double left, right, bottom, top, zNear, zFar;
};

// Reads the orthographic bounds back out of the projection matrix OpenGL holds.
Bounds projectionBounds()
{
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    Bounds b;
    b.left = (-1 - m[12]) / m[0];
    b.right = (1 - m[12]) / m[0];
    b.bottom = (-1 - m[13]) / m[5];
    b.top = (1 - m[13]) / m[5];
    b.zNear = (1 + m[14]) / m[10];
    b.zFar = (m[14] - 1) / m[10];
    return b;
}

struct FitCase {
    int w, h;
    double l, r, b, t;       // base rectangle
    double el, er, eb, et;   // expected view
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.w << " x " << c.h << " window, base [" << c.l << ", " << c.r << "] x [" << c.b << ", " << c.t << "]";
}

class AspectFit : public ::testing::TestWithParam<FitCase> {};

void expectView(const FitCase &c, double zNear, double zFar)
{
    Bounds got = projectionBounds();
    EXPECT_NEAR(got.left, c.el, 1e-5);
    EXPECT_NEAR(got.right, c.er, 1e-5);
    EXPECT_NEAR(got.bottom, c.eb, 1e-5);
    EXPECT_NEAR(got.top, c.et, 1e-5);
    EXPECT_NEAR(got.zNear, zNear, 1e-5);
    EXPECT_NEAR(got.zFar, zFar, 1e-5);
    GLint viewport[4], mode;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.w);
    EXPECT_EQ(viewport[3], c.h);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
}

TEST_P(AspectFit, TwoDimensionalFormShowsTheBaseRectangleUndistorted)
{
    ensureContext();
    const FitCase &c = GetParam();
    glMatrixMode(GL_PROJECTION);
    glTranslated(5, 5, 5);  // the operation must start from the identity, not from this
    glMatrixMode(GL_MODELVIEW);
    aspectFitOrtho2D(c.w, c.h, c.l, c.r, c.b, c.t);
    expectView(c, -1.0, 1.0);
}

TEST_P(AspectFit, ThreeDimensionalFormKeepsNearAndFar)
{
    ensureContext();
    const FitCase &c = GetParam();
    glMatrixMode(GL_MODELVIEW);
    aspectFitOrtho(c.w, c.h, c.l, c.r, c.b, c.t, -10.0, 7.5);
    expectView(c, -10.0, 7.5);
}

INSTANTIATE_TEST_SUITE_P(Windows, AspectFit, ::testing::Values(
    FitCase{200, 200, -1, 1, -1, 1, -1, 1, -1, 1},
    FitCase{400, 200, -1, 1, -1, 1, -2, 2, -1, 1},
    FitCase{200, 400, -1, 1, -1, 1, -1, 1, -2, 2},
    FitCase{500, 250, 0, 30, 0, 30, 0, 60, 0, 30},
    FitCase{250, 500, 0, 30, 0, 30, 0, 30, 0, 60},
    FitCase{650, 50, 0, 2, -0.5, 1.5, 0, 26, -0.5, 1.5},
    FitCase{300, 200, -1.5, 1.5, -1.5, 1.5, -2.25, 2.25, -1.5, 1.5}));

bool anyNonFinite()
{
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    for (double v : m)
        if (!std::isfinite(v))
            return true;
    return false;
}

// A zero-sized window is not special-cased: the scaled bounds are IEEE infinities or NaN,
// nothing crashes, and the next real size gives a proper projection again.
TEST(AspectFitZeroSize, GivesNonFiniteBoundsAndRecovers)
{
    ensureContext();
    const int sizes[][2] = {{0, 200}, {200, 0}, {0, 0}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
        aspectFitOrtho2D(s[0], s[1], -1, 1, -1, 1);
        EXPECT_TRUE(anyNonFinite());
        aspectFitOrtho(s[0], s[1], -2.25, 2.25, -2.25, 2.25, -10, 10);
        EXPECT_TRUE(anyNonFinite());
        aspectFitOrtho2D(200, 200, -1, 1, -1, 1);
        EXPECT_FALSE(anyNonFinite());
        EXPECT_NEAR(projectionBounds().right, 1.0, 1e-5);
    }
}

// A base rectangle starting at 0 keeps that bound exactly 0 in a zero-width window.
TEST(AspectFitZeroSize, ZeroBoundStaysZero)
{
    ensureContext();
    aspectFitOrtho2D(0, 500, 0, 30, 0, 30);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0 / 30.0, 1e-7);  // x is untouched in this branch
    EXPECT_EQ(m[5], 0.0);  // 2 / (inf - 0); a bottom of 0 * 500 / 0 would make it NaN
}

} // namespace
