// Stands in for GL 1.1's selection mode, which the core profile has not: glSelectBuffer,
// glRenderMode(GL_SELECT) and glRenderMode(GL_RENDER), glInitNames, glPushName, glPopName and
// glLoadName, with the polygons drawn in selection mode clipped on the CPU. Selection keeps a
// name stack, and writes a hit record to the buffer whenever the stack changes (and at the end)
// after a polygon drawn since the last change reached the view volume. A record is the number
// of names, the least and the greatest window depth of what reached the volume (scaled to
// 0 .. 2^32 - 1), then the names, bottom first. The buffer is a GLuint array of `size` words,
// as glSelectBuffer takes it.
#ifndef TWIN_SELECTION_H
#define TWIN_SELECTION_H

#include "matrix.h"

#include <cstddef>
#include <vector>

struct Selection {
    GLuint *buffer = nullptr;
    size_t size = 0, used = 0;
    bool overflow = false;
    GLint hits = 0;
    std::vector<GLuint> names;
    bool hit = false;
    GLfloat minZ = 1.0f, maxZ = 0.0f;
};

// glSelectBuffer, glRenderMode(GL_SELECT) and glInitNames.
void selectBegin(Selection &s, GLuint *buffer, size_t size);
void selectInitNames(Selection &s);
void selectPushName(Selection &s, GLuint name);
void selectPopName(Selection &s);
void selectLoadName(Selection &s, GLuint name);
// A polygon (its corners in order, object coordinates) drawn through the matrix in selection
// mode: clipped to the view volume, a hit where anything of it is left.
void selectPolygon(Selection &s, const Matrix &projectionModelview, const GLfloat (*corners)[3], int n);
// glRenderMode(GL_RENDER): the number of hit records, or -1 where the buffer overflowed.
GLint selectEnd(Selection &s);

#endif
