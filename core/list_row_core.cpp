// list_row_core: list_row with OpenGL 3.3 core, which has no display lists. What the list held
// is now a buffer object with the triangle and a function that does what calling the list did:
// it sets red as the current colour, draws the triangle and moves the origin 1.5 along x in
// the program's own modelview matrix. Ten calls draw a row; the line after it is red and starts
// where the origin was moved to. display never resets the modelview matrix, so a redraw without
// a reshape (an expose) draws the row 15 units further right.
// Keys: Esc quits.  No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/frame.h"
#include "standins/vertices.h"

#include <cstdlib>

static const char *vertexShader = R"(
layout(location = 0) in vec2 position;
uniform mat4 projectionModelview;

void main()
{
    gl_Position = projectionModelview * vec4(position, 0.0, 1.0);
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

static GLuint program, triangleVao, lineVao;
static MatrixStack projection, modelview;
static GLfloat current[4] = {1.0, 1.0, 1.0, 1.0};   // the current colour

static const GLfloat triangleCorners[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
static const GLfloat lineEnds[2][2] = {{0.0, 0.5}, {15.0, 0.5}};

static void setColour(GLfloat r, GLfloat g, GLfloat b)
{
    current[0] = r;
    current[1] = g;
    current[2] = b;
    current[3] = 1.0;
}

static void init(void)
{
    program = twinProgram(vertexShader, fragmentShader);
    triangleVao = vertexArray(triangleCorners, sizeof triangleCorners, {2});
    lineVao = vertexArray(lineEnds, sizeof lineEnds, {2});
}

// Draws the vertices in the current colour through the current matrices.
static void draw(GLuint vao, GLenum mode, GLsizei count)
{
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glUniform4fv(glGetUniformLocation(program, "colour"), 1, current);
    glBindVertexArray(vao);
    glDrawArrays(mode, 0, count);
    glBindVertexArray(0);
}

// What glCallList did: the list's colour, its triangle and its move of the origin.
static void callList(void)
{
    setColour(1.0, 0.0, 0.0);
    draw(triangleVao, GL_TRIANGLES, 3);
    modelview.translate(1.5, 0.0, 0.0);
}

static void drawLine(void)
{
    draw(lineVao, GL_LINES, 2);
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setColour(0.0, 1.0, 0.0); // never seen: the list sets red first
    for (int i = 0; i < 10; i++)
        callList();
    drawLine();
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho2D(projection, w, h, 0.0, 2.0, -0.5, 1.5);
    modelview.loadIdentity();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB);
    glutInitWindowSize(650, 50);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
