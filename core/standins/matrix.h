// Stands in for GL 1.1's matrix stacks and GLU's matrices: glMatrixMode (one MatrixStack a
// mode), glLoadIdentity, glPushMatrix, glPopMatrix, glMultMatrixf, glTranslatef, glRotatef,
// glScalef, glOrtho, glFrustum, gluOrtho2D (ortho with -1 and 1), gluPerspective, gluLookAt and
// gluPickMatrix, computed as GL 1.x and GLU compute them (single precision where GL keeps floats,
// each new matrix multiplied on the right), so that the twins' pictures can match the
// originals'. `Matrix` is the one matrix type every stand-in shares.
#ifndef TWIN_MATRIX_H
#define TWIN_MATRIX_H

#include "context.h"

#include <vector>

// A 4 x 4 matrix, column by column as GL keeps it.
struct Matrix {
    GLfloat m[16];
};

Matrix identityMatrix(void);
// a * b, in single precision, each element summed in the order GL sums it.
Matrix multiply(const Matrix &a, const Matrix &b);
// The matrix applied to the point (x, y, z, w), as GL takes a light position into eye coordinates.
void transformPoint(const Matrix &a, const GLfloat in[4], GLfloat out[4]);
// The inverse of the upper 3 x 3 part, transposed: what takes normals into eye coordinates
// (column by column, for a mat3 uniform).
void normalMatrix(const Matrix &a, GLfloat out[9]);

// A matrix stack, as glMatrixMode selects one: each call multiplies the top on the right.
struct MatrixStack {
    std::vector<Matrix> stack = {identityMatrix()};

    const Matrix &top(void) const { return stack.back(); }
    void push(void) { stack.push_back(stack.back()); }
    void pop(void) { stack.pop_back(); }
    void loadIdentity(void) { stack.back() = identityMatrix(); }
    void multiply(const Matrix &b);
    void translate(GLfloat x, GLfloat y, GLfloat z);
    void rotate(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);   // degrees, about (x, y, z)
    void scale(GLfloat x, GLfloat y, GLfloat z);
    void ortho(double left, double right, double bottom, double top, double zNear, double zFar);
    void frustum(double left, double right, double bottom, double top, double zNear, double zFar);
    void perspective(double fovy, double aspect, double zNear, double zFar);   // as GLU's
    void lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                double centreZ, double upX, double upY, double upZ);          // as GLU's
    // As GLU's: the deltaX x deltaY pixels centred on window point (x, y) made the whole view.
    void pickMatrix(double x, double y, double deltaX, double deltaY, const GLint viewport[4]);
};

#endif
