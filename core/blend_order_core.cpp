// blend_order_core: blend_order with OpenGL 3.3 core. Two three-quarters opaque triangles,
// yellow pointing right and cyan pointing left, each in a buffer object with its colour as a
// uniform, overlap in a diamond whose colour is mostly that of the triangle drawn second;
// blending is the same in the core profile as in OpenGL 1.1.
// Keys: t/T swaps the drawing order; Esc quits.  No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/vertices.h"

#include <cstdlib>

static int leftFirst = 1;

static const char *vertexShader = R"(
layout(location = 0) in vec3 position;
uniform mat4 projectionModelview;

void main()
{
    gl_Position = projectionModelview * vec4(position, 1.0);
}
)";

static const char *fragmentShader = R"(
uniform vec4 colour;
out vec4 fragColour;

void main()
{
    fragColour = colour;
}
)";

static GLuint program, leftVao, rightVao;
static MatrixStack projection, modelview;

static const GLfloat leftCorners[3][3] = {{0.1, 0.9, 0.0}, {0.1, 0.1, 0.0}, {0.7, 0.5, 0.0}};
static const GLfloat rightCorners[3][3] = {{0.9, 0.9, 0.0}, {0.3, 0.5, 0.0}, {0.9, 0.1, 0.0}};
static const GLfloat yellow[4] = {1.0, 1.0, 0.0, 0.75};
static const GLfloat cyan[4] = {0.0, 1.0, 1.0, 0.75};

static void init(void)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    program = twinProgram(vertexShader, fragmentShader);
    leftVao = vertexArray(leftCorners, sizeof leftCorners, {3});
    rightVao = vertexArray(rightCorners, sizeof rightCorners, {3});
}

static void drawTriangle(GLuint vao, const GLfloat colour[4])
{
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glUniform4fv(glGetUniformLocation(program, "colour"), 1, colour);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

static void drawLeftTriangle(void) { drawTriangle(leftVao, yellow); }
static void drawRightTriangle(void) { drawTriangle(rightVao, cyan); }

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    if (leftFirst) {
        drawLeftTriangle();
        drawRightTriangle();
    } else {
        drawRightTriangle();
        drawLeftTriangle();
    }
    glFlush();
}

// The unit square fills the shorter side; the modelview matrix stays the identity.
void reshape(int w, int h)
{
    aspectFitOrtho2D(projection, w, h, 0.0, 1.0, 0.0, 1.0);
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 't':
    case 'T':
        leftFirst = !leftFirst;
        glutPostRedisplay();
        break;
    case 27:
        exit(0);
    }
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB);
    glutInitWindowSize(200, 200);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
