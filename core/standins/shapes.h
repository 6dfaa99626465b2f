// Stands in for GLUT's shapes, which draw with glBegin and glEnd: glutSolidSphere,
// glutSolidTorus, glutSolidCube, glutWireCube and glutSolidOctahedron, the same triangles and
// lines in the same order as freeglut's, in buffer objects. Each vertex is a position and a
// normal, attributes 0 and 1, as the lit program of lighting.h reads them.
#ifndef TWIN_SHAPES_H
#define TWIN_SHAPES_H

#include "context.h"

#include <vector>

// A shape in a buffer object, drawn as the strips, triangles or line loops GLUT draws.
struct Shape {
    GLuint vao = 0;
    GLenum mode = GL_TRIANGLES;
    bool indexed = false;
    std::vector<GLsizei> firsts, counts;   // one draw each: first index (or vertex), count
};

Shape solidSphere(GLfloat radius, int slices, int stacks);
Shape solidTorus(GLfloat innerRadius, GLfloat outerRadius, int sides, int rings);
Shape solidCube(GLfloat size);
Shape wireCube(GLfloat size);
Shape solidOctahedron(void);
void drawShape(const Shape &shape);

#endif
