// The window of the rule probes: the lesson tests that show a rule of GL with a small probe in
// this process draw into its back buffer from a fresh state and read it back; their figures hold
// on the GL they were measured on alone (SKIP_OFF_THE_MEASURED_GL).
#ifndef DEMO_LESSON_PROBES_H
#define DEMO_LESSON_PROBES_H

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

namespace {

using demo::Rgb;

// Every probe draws into this window's back buffer and reads it back.
constexpr int kSize = 500;

inline void ensureWindow()
{
    demo::ensureContext(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH, kSize, kSize);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

// The pixel (x, y) of the back buffer, (0, 0) the top-left as the lessons number them.
inline Rgb pixel(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

// The whole back buffer, bottom row first.
inline std::vector<unsigned char> backBuffer()
{
    std::vector<unsigned char> px(kSize * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A state every probe starts from: GL's own defaults for what the probes touch, an identity
// projection and modelview and a black, cleared window.
inline void freshState()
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
inline std::string notTheMeasuredGL()
{
    ensureWindow();
    return NOT_THE_MEASURED_GL_HERE();
}

#define SKIP_OFF_THE_MEASURED_GL() SKIP_OFF_THE_MEASURED_GL_AFTER(ensureWindow())

// Pixel (x, y) of a viewport `height` tall at the window's bottom left, (0, 0) its top-left.
inline Rgb pixelIn(int x, int y, int height)
{
    return pixel(x, y + kSize - height);
}

inline int covered(const std::vector<Rgb> &px)
{
    int n = 0;
    for (const Rgb &p : px)
        n += !(p == Rgb{0, 0, 0});
    return n;
}

} // namespace

#endif
