// shaded_triangle_core: shaded_triangle with OpenGL 3.3 core. The triangle's three corners,
// each a position and a colour, sit in a buffer object described by a vertex array object;
// the vertex shader places them with the program's own projection matrix and hands the colour
// on, and GL interpolates it across the triangle as the fixed pipeline's smooth shading did.
// Keys: Esc quits.  No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/vertices.h"

#include <cstdlib>

static const char *vertexShader = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;   // alpha 1.0, as an attribute given three components
uniform mat4 projectionModelview;
out vec4 shade;

void main()
{
    shade = colour;
    gl_Position = projectionModelview * vec4(position, 0.0, 1.0);
}
)";

static const char *fragmentShader = R"(
in vec4 shade;
out vec4 fragColour;

void main()
{
    fragColour = shade;
}
)";

static GLuint program, triangleVao;
static MatrixStack projection, modelview;

// x, y, then red, green, blue: the corners glVertex2f and glColor3f gave.
static const GLfloat corners[3][5] = {
    {5.0, 5.0, 1.0, 0.0, 0.0},
    {25.0, 5.0, 0.0, 1.0, 0.0},
    {5.0, 25.0, 0.0, 0.0, 1.0},
};

void init(void)
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    program = twinProgram(vertexShader, fragmentShader);
    triangleVao = vertexArray(corners, sizeof corners, {2, 3});
}

void triangle(void)
{
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(triangleVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    triangle();
    glFlush();
}

// The modelview matrix is left as it is: nothing ever changes it.
void reshape(int w, int h)
{
    aspectFitOrtho2D(projection, w, h, 0.0, 30.0, 0.0, 30.0);
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB);
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
