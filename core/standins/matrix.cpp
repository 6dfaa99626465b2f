// The matrices and matrix stacks of the twins (matrix.h).
#include "matrix.h"

#include <cmath>

// Element (row, col) of a matrix kept column by column.
#define AT(a, row, col) (a).m[(col) * 4 + (row)]

Matrix identityMatrix(void)
{
    Matrix a = {{0.0f}};
    AT(a, 0, 0) = AT(a, 1, 1) = AT(a, 2, 2) = AT(a, 3, 3) = 1.0f;
    return a;
}

Matrix multiply(const Matrix &a, const Matrix &b)
{
    Matrix p;
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            AT(p, row, col) = AT(a, row, 0) * AT(b, 0, col) + AT(a, row, 1) * AT(b, 1, col) +
                              AT(a, row, 2) * AT(b, 2, col) + AT(a, row, 3) * AT(b, 3, col);
    return p;
}

void transformPoint(const Matrix &a, const GLfloat in[4], GLfloat out[4])
{
    for (int row = 0; row < 4; row++)
        out[row] = AT(a, row, 0) * in[0] + AT(a, row, 1) * in[1] + AT(a, row, 2) * in[2] +
                   AT(a, row, 3) * in[3];
}

void normalMatrix(const Matrix &a, GLfloat out[9])
{
    // The inverse by cofactors; its transpose's columns are the inverse's rows.
    GLfloat c[3][3];
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            c[r][k] = AT(a, r1, k1) * AT(a, r2, k2) - AT(a, r1, k2) * AT(a, r2, k1);
        }
    GLfloat det = AT(a, 0, 0) * c[0][0] + AT(a, 0, 1) * c[0][1] + AT(a, 0, 2) * c[0][2];
    GLfloat inv = 1.0f / det;
    // inverse(k, r) = c[r][k] / det; the transpose's element (r, k) is that, and column k of
    // the transpose is out[k * 3 + r].
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            out[k * 3 + r] = c[r][k] * inv;
}

void MatrixStack::multiply(const Matrix &b) { stack.back() = ::multiply(stack.back(), b); }

void MatrixStack::translate(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix t = identityMatrix();
    AT(t, 0, 3) = x;
    AT(t, 1, 3) = y;
    AT(t, 2, 3) = z;
    multiply(t);
}

// A rotation about one of the axes is built from the sine and cosine alone; any other axis is
// normalised first and takes the general form.
void MatrixStack::rotate(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    GLfloat s = (GLfloat)sin(angle * M_PI / 180.0);
    GLfloat c = (GLfloat)cos(angle * M_PI / 180.0);
    Matrix r = identityMatrix();
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        if (z < 0.0f)
            s = -s;
        AT(r, 0, 0) = c;
        AT(r, 1, 1) = c;
        AT(r, 0, 1) = -s;
        AT(r, 1, 0) = s;
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        if (y < 0.0f)
            s = -s;
        AT(r, 0, 0) = c;
        AT(r, 2, 2) = c;
        AT(r, 0, 2) = s;
        AT(r, 2, 0) = -s;
    } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
        if (x < 0.0f)
            s = -s;
        AT(r, 1, 1) = c;
        AT(r, 2, 2) = c;
        AT(r, 1, 2) = -s;
        AT(r, 2, 1) = s;
    } else {
        GLfloat length = sqrtf(x * x + y * y + z * z);
        if (length <= 1.0e-4f)
            return;   // no axis: nothing turns
        x /= length;
        y /= length;
        z /= length;
        GLfloat one_c = 1.0f - c;
        AT(r, 0, 0) = (one_c * (x * x)) + c;
        AT(r, 0, 1) = (one_c * (x * y)) - z * s;
        AT(r, 0, 2) = (one_c * (z * x)) + y * s;
        AT(r, 1, 0) = (one_c * (x * y)) + z * s;
        AT(r, 1, 1) = (one_c * (y * y)) + c;
        AT(r, 1, 2) = (one_c * (y * z)) - x * s;
        AT(r, 2, 0) = (one_c * (z * x)) - y * s;
        AT(r, 2, 1) = (one_c * (y * z)) + x * s;
        AT(r, 2, 2) = (one_c * (z * z)) + c;
    }
    multiply(r);
}

void MatrixStack::scale(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix t = identityMatrix();
    AT(t, 0, 0) = x;
    AT(t, 1, 1) = y;
    AT(t, 2, 2) = z;
    multiply(t);
}

// The region's centre moved to the origin and the region scaled to the whole view; each
// factor computed in double precision and handed over as a float.
void MatrixStack::pickMatrix(double x, double y, double deltaX, double deltaY, const GLint viewport[4])
{
    if (deltaX <= 0 || deltaY <= 0)
        return;
    translate((GLfloat)((viewport[2] - 2 * (x - viewport[0])) / deltaX),
              (GLfloat)((viewport[3] - 2 * (y - viewport[1])) / deltaY), 0.0f);
    scale((GLfloat)(viewport[2] / deltaX), (GLfloat)(viewport[3] / deltaY), 1.0f);
}

// The bounds as single-precision numbers, as GL takes them.
void MatrixStack::ortho(double left, double right, double bottom, double top, double zNear,
                        double zFar)
{
    GLfloat l = (GLfloat)left, r = (GLfloat)right, b = (GLfloat)bottom, t = (GLfloat)top;
    GLfloat n = (GLfloat)zNear, f = (GLfloat)zFar;
    Matrix o = identityMatrix();
    AT(o, 0, 0) = 2.0f / (r - l);
    AT(o, 0, 3) = -(r + l) / (r - l);
    AT(o, 1, 1) = 2.0f / (t - b);
    AT(o, 1, 3) = -(t + b) / (t - b);
    AT(o, 2, 2) = -2.0f / (f - n);
    AT(o, 2, 3) = -(f + n) / (f - n);
    multiply(o);
}

void MatrixStack::frustum(double left, double right, double bottom, double top, double zNear,
                          double zFar)
{
    GLfloat l = (GLfloat)left, r = (GLfloat)right, b = (GLfloat)bottom, t = (GLfloat)top;
    GLfloat n = (GLfloat)zNear, f = (GLfloat)zFar;
    Matrix p = {{0.0f}};
    AT(p, 0, 0) = (2.0f * n) / (r - l);
    AT(p, 0, 2) = (r + l) / (r - l);
    AT(p, 1, 1) = (2.0f * n) / (t - b);
    AT(p, 1, 2) = (t + b) / (t - b);
    AT(p, 2, 2) = -(f + n) / (f - n);
    AT(p, 2, 3) = -(2.0f * f * n) / (f - n);
    AT(p, 3, 2) = -1.0f;
    multiply(p);
}

// GLU builds this matrix in double precision and hands it over as doubles, which GL then
// keeps as floats.
void MatrixStack::perspective(double fovy, double aspect, double zNear, double zFar)
{
    double radians = fovy / 2 * M_PI / 180;
    double deltaZ = zFar - zNear;
    double sine = sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return;   // no view: GLU leaves the matrix as it is
    double cotangent = cos(radians) / sine;
    Matrix p = {{0.0f}};
    AT(p, 0, 0) = (GLfloat)(cotangent / aspect);
    AT(p, 1, 1) = (GLfloat)cotangent;
    AT(p, 2, 2) = (GLfloat)(-(zFar + zNear) / deltaZ);
    AT(p, 3, 2) = -1.0f;
    AT(p, 2, 3) = (GLfloat)(-2 * zNear * zFar / deltaZ);
    multiply(p);
}

// GLU builds the rotation in single precision, then moves the eye to the origin.
void MatrixStack::lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                         double centreZ, double upX, double upY, double upZ)
{
    GLfloat f[3] = {(GLfloat)(centreX - eyeX), (GLfloat)(centreY - eyeY), (GLfloat)(centreZ - eyeZ)};
    GLfloat up[3] = {(GLfloat)upX, (GLfloat)upY, (GLfloat)upZ};
    auto normalise = [](GLfloat v[3]) {
        GLfloat r = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r != 0.0f) {
            v[0] /= r;
            v[1] /= r;
            v[2] /= r;
        }
    };
    auto cross = [](const GLfloat a[3], const GLfloat b[3], GLfloat out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    GLfloat side[3], u[3];
    cross(f, up, side);
    normalise(side);
    cross(side, f, u);
    Matrix m = identityMatrix();
    for (int k = 0; k < 3; k++) {
        AT(m, 0, k) = side[k];
        AT(m, 1, k) = u[k];
        AT(m, 2, k) = -f[k];
    }
    multiply(m);
    translate((GLfloat)-eyeX, (GLfloat)-eyeY, (GLfloat)-eyeZ);
}
