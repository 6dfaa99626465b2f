// What the lesson tests of the blending programs (blend_order, masked_blend, smooth_cube,
// smooth_lines) share: a program's drawing run from its own functions in this process and read
// back, pixels and colours as those pages write them, and the command of a variant.
#ifndef DEMO_LESSON_BLENDING_H
#define DEMO_LESSON_BLENDING_H

#include "apitrace.h"
#include "capabilities.h"
#include "checks.h"
#include "actions.h"
#include "context.h"
#include "lessons.h"
#include <GL/glut.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <unistd.h>
#include <vector>
#include "demo_frame.h"
#include "../tools/gallery.h"

namespace demo {
// How GoogleTest shows a colour in a failed comparison.
inline void PrintTo(const Rgb &c, std::ostream *os) { *os << str(c); }
}

namespace {

using demo::Image;
using demo::Rgb;
using demo::folded;
using demo::num;

const int kInProcessSize = 500;   // the largest program window, masked_blend's

// Runs one program's drawing from a fresh state: `init`, a change, `reshape(w, h)`, `display`;
// returns the w x h picture at the window's lower left, read from the top-left.
inline Image drawInProcess(int w, int h, void (*init)(), void (*change)(), void (*reshape)(int, int),
                    void (*display)(), const std::function<void()> &afterwards = {})
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    init();
    change();
    reshape(w, h);
    display();
    glFinish();
    if (afterwards)   // reads the state the program left, before it is put back
        afterwards();
    std::vector<unsigned char> px((size_t)w * h * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    Image img;
    img.width = w;
    img.height = h;
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++) {
            const unsigned char *p = &px[((size_t)y * w + x) * 3];
            img.pixels.push_back(Rgb{p[0], p[1], p[2]});
        }
    return img;
}

inline void unchanged() {}

// "(x, y)", the way the lessons write a pixel (and demo::str a colour, "(r, g, b)").
inline std::string said(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// "(a, b, c)": three numbers as num writes them, a colour's channels or a direction.
inline std::string triple(double a, double b, double c) { return "(" + num(a) + ", " + num(b) + ", " + num(c) + ")"; }

// The highest level of a colour channel in this GL's windows, 255 for 8 bits; every channel alike.
inline int topLevel()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLint bits[3];
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    EXPECT_TRUE(bits[0] == bits[1] && bits[1] == bits[2]) << bits[0] << ", " << bits[1] << ", " << bits[2] << " bits";
    return (1 << bits[0]) - 1;
}

// A program's variant built with the patch experiments/NAME/EXP.patch, started afresh.
inline demo::Options variant(const std::string &name, const std::string &experiment)
{
    demo::Options o;
    o.executable = demo::experimentPath(name, experiment);
    return o;
}

} // namespace

#endif
