// Stands in for the vertices GL 1.1 takes from the program as it draws: glBegin, glVertex,
// glColor, glNormal and glEnd, and glVertexPointer and glColorPointer with
// glEnableClientState. The core profile draws only from buffer objects bound in a vertex array
// object; vertexArray makes one in a call, so that a twin's init sets its vertices up in a line
// where its original's needed none.
#ifndef TWIN_VERTICES_H
#define TWIN_VERTICES_H

#include "context.h"

#include <initializer_list>

// A new vertex array object over a buffer object of `bytes` of interleaved float vertices,
// each `sizes[0]` floats of attribute 0, then `sizes[1]` of attribute 1 and so on (a shader's
// layout(location = N)). A null `vertices` leaves the room for vertices given later with
// glBufferSubData into *buffer, where `buffer` is given. None is bound afterwards.
GLuint vertexArray(const void *vertices, GLsizeiptr bytes, std::initializer_list<GLint> sizes,
                   GLuint *buffer = nullptr);
// Indices for glDrawElements, `bytes` of them, in a buffer object of the vertex array object's.
void elementArray(GLuint vao, const void *indices, GLsizeiptr bytes);

#endif
