// A GLUT window with a current GL context in the test process itself, on the private display,
// for tests that call a demo's functions or query this GL directly. Every test that used it
// ends with no GL error pending: one left by a demo's function or by the test fails the test.
#ifndef DEMO_CONTEXT_H
#define DEMO_CONTEXT_H

#include "display.h"

#include <GL/glut.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace demo {

inline bool &contextMade()
{
    static bool made = false;
    return made;
}

// The GL errors pending in the context, oldest first ("GL_INVALID_ENUM (0x500)" and so on),
// which reading them clears; empty when there are none.
inline std::string pendingGLErrors()
{
    std::string errors;
    for (int i = 0; i < 16; i++) {   // each kind of error is held once
        GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        const char *name = e == GL_INVALID_ENUM        ? "GL_INVALID_ENUM"
                           : e == GL_INVALID_VALUE     ? "GL_INVALID_VALUE"
                           : e == GL_INVALID_OPERATION ? "GL_INVALID_OPERATION"
                           : e == GL_STACK_OVERFLOW    ? "GL_STACK_OVERFLOW"
                           : e == GL_STACK_UNDERFLOW   ? "GL_STACK_UNDERFLOW"
                           : e == GL_OUT_OF_MEMORY     ? "GL_OUT_OF_MEMORY"
                                                       : "a GL error";
        char code[16];
        snprintf(code, sizeof code, " (0x%x)", e);
        errors += (errors.empty() ? "" : ", ") + std::string(name) + code;
    }
    return errors;
}

// Checks the context after each test that ran with it. GoogleTest sends the end of a test to
// its listeners last to first, so this one, added after the printer, reports the errors before
// the printer tells the test's outcome.
class GLErrorCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::string errors = pendingGLErrors();
        if (!errors.empty())
            ADD_FAILURE() << "GL error pending at the end of the test: " << errors;
    }
};

// Opens the window on first use; later calls return at once.
inline void ensureContext(unsigned int mode, int w, int h)
{
    if (contextMade())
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
    contextMade() = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new GLErrorCheck);
}

} // namespace demo

#endif
