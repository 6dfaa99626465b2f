// overlap_pick_core: overlap_pick with OpenGL 3.3 core, which has no selection mode. The three
// rectangles at three depths are drawn from one buffer object, depth-tested: yellow in front,
// cyan behind it and magenta at the back. A pick goes over the same rectangles on the CPU
// (selection.h's Selection): each clipped to the pick volume, a hit record with its depth where
// anything is left, in drawing order, printed as the original prints them.
// Left button: print the hit records under the pointer.  Esc: quit.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/selection.h"
#include "standins/vertices.h"

#include <cstdio>
#include <cstdlib>

#define BUFSIZE 512 // selection buffer: room for every hit record a pick can make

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

// The three rectangles, four corners each, and their colours.
static const GLfloat rects[3][4][3] = {
    {{2, 0, 0}, {2, 6, 0}, {6, 6, 0}, {6, 0, 0}},
    {{3, 2, -1}, {3, 8, -1}, {8, 8, -1}, {8, 2, -1}},
    {{0, 2, -2}, {0, 7, -2}, {5, 7, -2}, {5, 2, -2}},
};
static const GLfloat colours[3][4] = {{1.0, 1.0, 0.0, 1.0}, {0.0, 1.0, 1.0, 1.0}, {1.0, 0.0, 1.0, 1.0}};

static GLuint program, rectsVao;
static MatrixStack projection, modelview;

void init(void)
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glEnable(GL_DEPTH_TEST);   // the depth range stays GL's initial 0 to 1
    program = twinProgram(vertexShader, fragmentShader);
    rectsVao = vertexArray(rects, sizeof rects, {3});
}

// The three rectangles: drawn, or else gone over in selection, each named 1, 2 and 3.
void drawRects(Selection *select)
{
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(rectsVao);
    for (int r = 0; r < 3; r++) {
        if (select) {
            selectLoadName(*select, (GLuint)(r + 1));
            selectPolygon(*select, pm, rects[r], 4);
            continue;
        }
        glUniform4fv(glGetUniformLocation(program, "colour"), 1, colours[r]);
        glDrawArrays(GL_TRIANGLE_FAN, 4 * r, 4);
    }
    glBindVertexArray(0);
}

// The fixed view of the 8 x 8 scene, for drawing and, behind the pick matrix, for picking.
static void viewVolume(void)
{
    projection.ortho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
}

// Prints every hit record; depth words are scaled by 2^31, so depths print from 0 to 2.
void processHits(GLint hits, GLuint buffer[])
{
    GLuint *ptr = buffer;

    printf("hits = %d\n", hits);
    for (GLint i = 0; i < hits; i++) {
        GLuint names = *ptr++;
        printf(" number of names for hit = %d\n", (int)names);
        printf("  z1 is %g;", (float)*ptr++ / 2147483648.0f);
        printf(" z2 is %g\n", (float)*ptr++ / 2147483648.0f);
        printf("   the name is ");
        for (GLuint j = 0; j < names; j++)
            printf("%d ", (int)*ptr++);
        printf("\n");
    }
    fflush(stdout); // the whole report, at once, even into a file or a pipe
}

// Goes over the scene in selection through a 5 x 5 pixel pick region at the pointer.
void pickRects(int button, int state, int x, int y)
{
    GLuint buffer[BUFSIZE];
    GLint viewport[4];
    Selection select;

    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN)
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    selectBegin(select, buffer, BUFSIZE);
    selectInitNames(select);
    selectPushName(select, 0);

    projection.push();
    projection.loadIdentity();
    projection.pickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
    viewVolume();
    drawRects(&select);
    projection.pop();

    GLint hits = selectEnd(select);
    processHits(hits, buffer);
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawRects(NULL);
    glFlush();
}

// Fixed projection: the 8 x 8 scene always fills the window, stretched if need be.
void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    projection.loadIdentity();
    viewVolume();
    modelview.loadIdentity();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(200, 200);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutMouseFunc(pickRects);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
