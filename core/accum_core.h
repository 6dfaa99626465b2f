// The accumulation of the two jitter twins, in place of the accumulation buffer that the core
// profile has not. Each pass is drawn into a layer of its own of an 8-bit texture array, behind
// a framebuffer object with one depth buffer that every pass clears and shares; the return is
// one draw over the window whose shader adds up the layers, each times its weight, in floats,
// in the order the passes came. Nothing is copied or read back and no float framebuffer is
// needed (OpenGL ES 3.0 / WebGL 2 draws into 8-bit layers as it is).
#ifndef ACCUM_CORE_H
#define ACCUM_CORE_H

#include "standins/context.h"

// Once, after the context is made: the most passes one sum adds up.
void accumInit(int passes);
// The layers and their depth buffer made afresh at the viewport's size; reshape calls it.
void accumResize(void);
// Begins a sum of zero, as glClear(GL_ACCUM_BUFFER_BIT) with a clear value of 0: from here on
// the drawing goes into the first layer.
void accumClear(void);
// glAccum(GL_ACCUM, value): the pass just drawn is added to the sum times value (its weight
// noted); the drawing goes into the next layer, if any is left.
void accumAdd(GLfloat value);
// glAccum(GL_RETURN, value): the sum times value drawn over the window, which the drawing goes
// into again.
void accumReturn(GLfloat value);

#endif
