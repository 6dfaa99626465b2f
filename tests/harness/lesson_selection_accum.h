// What the lesson tests of the picking and accumulation programs (overlap_pick, board_pick,
// jitter_persp, jitter_ortho) share: the window of their cases in this process, the front
// buffer read back, where a point lands, and the captions of programs.txt they quote.
#ifndef DEMO_LESSON_SELECTION_ACCUM_H
#define DEMO_LESSON_SELECTION_ACCUM_H

#include <GL/glut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"
#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "apitrace.h"
#include "../tools/gallery.h"
#include <climits>
#include <limits>

namespace {

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;
using demo::num;

// "(x, y)", the way the lessons write a press, a pixel or a point.
inline std::string said(double x, double y) { return "(" + num(x, 6) + ", " + num(y, 6) + ")"; }

// The caption of a program's experiment, picture or animation in programs.txt.
inline std::string experimentCaption(const std::string &program, const std::string &name)
{
    for (const demo::Experiment &e : demo::program(program).experiments)
        if (e.name == name)
            return e.caption;
    ADD_FAILURE() << program << " has no experiment " << name;
    return "";
}

// One window for the in-process cases: single-buffered RGB with depth, and an accumulation
// buffer where the GL has one.
constexpr int kWindowSide = 250;

inline void ensureWindow()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, kWindowSide, kWindowSide);
}

// Why the rules' figures cannot be read on this GL; empty on llvmpipe of Mesa 22.3.
inline std::string notTheMeasuredGL()
{
    ensureWindow();
    return NOT_THE_MEASURED_GL_HERE();
}

#define SKIP_OFF_THE_MEASURED_GL() SKIP_OFF_THE_MEASURED_GL_AFTER(ensureWindow())

// Where a point at eye depth z lands, in window x, under the current matrices.
inline double windowX(double x, double z)
{
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, 0.0, z, mv, pr, vp, &wx, &wy, &wz);
    return wx;
}

// Front buffer pixels of the window, bottom row first, RGB.
inline std::vector<unsigned char> readFront()
{
    std::vector<unsigned char> px(kWindowSide * kWindowSide * 3);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowSide, kWindowSide, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

} // namespace

#endif
