// The accumulation buffer of the two jitter demos. Where the window has one, these calls are
// glClear(GL_ACCUM_BUFFER_BIT) and glAccum; where it has none (many current GL drivers offer no
// accumulation buffer at all), the same sums are kept in memory with OpenGL 1.1 pixel reads
// and writes, so the demos draw the same antialiased picture on any GL.
#ifndef ACCUM_BUFFER_H
#define ACCUM_BUFFER_H

// GLUT's header brings GL's, and on Windows <windows.h> before it, as the Windows SDK's GL/gl.h
// needs.
#include <GL/glut.h>

// glutInitDisplayMode(mode), without GLUT_ACCUM where no window could have it. Setting the
// environment variable DEMO_ACCUM=memory drops it too, to try the in-memory sums on any GL.
void accumInitDisplayMode(unsigned int mode);

// Clears the sum to zero, as glClear(GL_ACCUM_BUFFER_BIT) with a clear value of 0.
void accumClear(void);

// glAccum(op, value) for GL_ACCUM (adds the colour buffer times value to the sum) and
// GL_RETURN (writes the sum times value back to the colour buffer).
void accum(GLenum op, GLfloat value);

#endif
