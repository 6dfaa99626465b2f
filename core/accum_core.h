// The accumulation of the two jitter twins, in place of the accumulation buffer that the core
// profile has not: the sum in a floating-point texture behind a framebuffer object. Each pass
// drawn in the window is copied into a texture and added to the sum by a draw with additive
// blending; the return is one more draw, the sum over the whole viewport. (On OpenGL ES 3.0 /
// WebGL 2 drawing into, and blending in, a float texture needs EXT_color_buffer_float and
// EXT_float_blend.)
#ifndef ACCUM_CORE_H
#define ACCUM_CORE_H

#include "twin.h"

// Once, after the context is made.
void accumInit(void);
// The sum and the pass texture made afresh at the viewport's size; reshape calls it.
void accumResize(void);
// Clears the sum to zero, as glClear(GL_ACCUM_BUFFER_BIT) with a clear value of 0.
void accumClear(void);
// glAccum(GL_ACCUM, value): the window's picture added to the sum times value.
void accumAdd(GLfloat value);
// glAccum(GL_RETURN, value): the sum times value drawn over the window.
void accumReturn(GLfloat value);

#endif
