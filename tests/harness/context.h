// A GLUT window with a current GL context in the test process itself, on the private display,
// for tests that call a demo's functions or query this GL directly.
#ifndef DEMO_CONTEXT_H
#define DEMO_CONTEXT_H

#include "driver.h"

#include <GL/glut.h>
#include <cstdlib>

namespace demo {

// Opens the window on first use; later calls return at once.
inline void ensureContext(unsigned int mode, int w, int h)
{
    static bool made = false;
    if (made)
        return;
    setenv("DISPLAY", displayName().c_str(), 1);
    int argc = 1;
    char name[] = "in-process";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(mode);
    // Many GLs offer no accumulation buffer; the window then has the rest of the mode, and a
    // test that needs the buffer finds out from the window's accumulation bits.
    if ((mode & GLUT_ACCUM) && !glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
        glutInitDisplayMode(mode & ~GLUT_ACCUM);
    glutInitWindowSize(w, h);
    glutCreateWindow(name);
    made = true;
}

} // namespace demo

#endif
