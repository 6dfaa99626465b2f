// The shared part of the core-profile twins: each twin draws its original's picture with
// OpenGL 3.3 core (or OpenGL ES 3.0 / WebGL 2, built with Emscripten), where nothing of the
// fixed pipeline is left. What the pipeline did, the twins do here or in their own code:
// - the context: GLUT asked for a 3.3 core one, the GL calls found through libepoxy;
// - shaders compiled from GLSL written once for both (the version line chosen here);
// - the matrix stacks, computed as GL 1.x computes them (single precision, each new matrix
//   multiplied on the right), so that the pictures can match the originals';
// - the fixed lighting equation of one light, per vertex, in a shader;
// - the solid and wire shapes of GLUT, the same triangles in the same order, in buffer objects.
#ifndef TWIN_H
#define TWIN_H

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GL/glut.h>
#else
#include <epoxy/gl.h>   // before GLUT's header, which would bring the GL 1.1 one
#include <GL/freeglut.h>
#endif

#include <vector>

// glutInit, a 3.3 core context asked for (desktop GL), and the display mode.
void twinInit(int *argc, char **argv, unsigned int displayMode);

// A program from the two shaders' GLSL, written without a version line: desktop GL gets
// "#version 330 core", OpenGL ES "#version 300 es" and a float precision. `defines` (may be
// empty) comes after the version line. A compile or link error is shown on standard error with
// the shader's log, and ends the program.
GLuint twinProgram(const char *vertexShader, const char *fragmentShader, const char *defines = "");
// Whether the shaders are compiled as GLSL ES 3.00 (with Emscripten, or DEMO_GLSL=es), which
// lacks some of what GLSL 3.30 has (a multisample sampler, for one).
bool twinShadersES(void);

// The widths the GL offers for smoothed lines, its granularity and range, as GL 1.1 reports
// them (OpenGL ES has no smoothed lines: there, its range of plain line widths, granularity 0).
void smoothLineWidths(GLfloat *granularity, GLfloat range[2]);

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

// The aspect-fit projections of common/demo_frame.h: the viewport set to the whole window, the
// projection reset and given the fitted orthographic view.
void aspectFitOrtho2D(MatrixStack &projection, int w, int h, double left, double right,
                      double bottom, double top);
void aspectFitOrtho(MatrixStack &projection, int w, int h, double left, double right,
                    double bottom, double top, double zNear, double zFar);

// Selection mode on the CPU, as GL 1.1 keeps it: a name stack, and a hit record written to the
// buffer whenever the stack changes (and at the end) after a polygon drawn since the last
// change reached the view volume. A record is the number of names, the least and the greatest
// window depth of what reached the volume (scaled to 0 .. 2^32 - 1), then the names, bottom
// first. The buffer is a GLuint array of `size` words, as glSelectBuffer takes it.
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

// One light and one material of the fixed pipeline, with GL's initial values; the light's
// position is in eye coordinates, as glLightfv leaves it (eyePosition below).
struct Lighting {
    GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GLfloat lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};   // the light model's ambient
    GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat shininess = 0.0f;
    // Colour material for the diffuse reflectance: the vertices' colour stands for it.
    bool colourMaterial = false;
    GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};   // the current colour
};

// The light position given while `modelview` is current, as glLightfv(GL_POSITION) takes it.
void eyePosition(Lighting &lighting, const Matrix &modelview, const GLfloat position[4]);

// The program of the fixed lighting equation, per vertex (flat: each triangle in the colour of
// its last vertex, as glShadeModel(GL_FLAT)), with the shapes' attributes below. It stays in use.
GLuint litProgram(bool flat);
// Hands the lighting and the two matrices to the lit program in use.
void setLighting(GLuint program, const Lighting &lighting, const Matrix &projection,
                 const Matrix &modelview);

// A shape in a buffer object: each vertex a position and a normal (attributes 0 and 1), drawn
// as the strips, triangles or line loops GLUT draws, in its order.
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
