// board_pick_core: board_pick with OpenGL 3.3 core, which has no selection mode. The nine
// squares are drawn from one buffer object, each in its colour; a pick goes over the same
// squares on the CPU (selection.h's Selection): each square's corners through the pick matrix
// and the view, clipped to the view volume, name a hit where anything is left. The hit records
// and their report are those of the original: the column the lower name, the row the upper one.
// Left button: pick, print the hit records and step the squares hit.  Esc: quit.
#include "standins/context.h"
#include "standins/matrix.h"
#include "standins/selection.h"
#include "standins/vertices.h"

#include <cstdio>
#include <cstdlib>

#define BUFSIZE 512 // selection buffer: room for every hit record a pick can make

int board[3][3]; // board[column][row]: 0, 1 or 2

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

static GLuint program, squaresVao;
static MatrixStack projection, modelview;
// The corners of square (i, j), as glRecti(i, j, i + 1, j + 1) gives them, at 4 * (3 * i + j).
static GLfloat corners[9 * 4][3];

// The corners of the nine squares, in a vertex array object.
static GLuint squaresArray(void)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            GLfloat (*c)[3] = &corners[4 * (3 * i + j)];
            GLfloat x0 = (GLfloat)i, y0 = (GLfloat)j, x1 = (GLfloat)(i + 1), y1 = (GLfloat)(j + 1);
            GLfloat square[4][3] = {{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}};
            for (int k = 0; k < 4; k++)
                for (int a = 0; a < 3; a++)
                    c[k][a] = square[k][a];
        }
    return vertexArray(corners, sizeof corners, {3});
}

void init(void)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            board[i][j] = 0;
    glClearColor(0.0, 0.0, 0.0, 0.0);
    program = twinProgram(vertexShader, fragmentShader);
    squaresVao = squaresArray();
}

// The nine squares: drawn, or else gone over in selection, the column the lower name, the row
// the upper one.
void drawSquares(Selection *select)
{
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(squaresVao);
    for (GLuint i = 0; i < 3; i++) {
        if (select)
            selectLoadName(*select, i);
        for (GLuint j = 0; j < 3; j++) {
            GLint first = (GLint)(4 * (3 * i + j));
            if (select) {
                selectPushName(*select, j);
                selectPolygon(*select, pm, &corners[first], 4);
                selectPopName(*select);
                continue;
            }
            GLfloat colour[4] = {(GLfloat)((double)i / 3.0), (GLfloat)((double)j / 3.0),
                                 (GLfloat)((double)board[i][j] / 3.0), 1.0};
            glUniform4fv(glGetUniformLocation(program, "colour"), 1, colour);
            glDrawArrays(GL_TRIANGLE_FAN, first, 4);
        }
    }
    glBindVertexArray(0);
}

// The fixed view of the 3 x 3 board, for drawing and, behind the pick matrix, for picking.
static void viewVolume(void)
{
    projection.ortho(0.0, 3.0, 0.0, 3.0, -1.0, 1.0);
}

// Prints every hit record and steps the square that each record names; depth words are scaled
// by 2^31, so depths print from 0 to 2.
void processHits(GLint hits, GLuint buffer[])
{
    GLuint *ptr = buffer;

    printf("hits = %d\n", hits);
    for (GLint i = 0; i < hits; i++) {
        GLuint names = *ptr++;
        GLuint ii = 0, jj = 0;
        printf(" number of names for this hit = %d\n", (int)names);
        printf("  z1 is %g;", (float)*ptr++ / 2147483648.0f);
        printf(" z2 is %g\n", (float)*ptr++ / 2147483648.0f);
        printf("   names are ");
        for (GLuint j = 0; j < names; j++) {
            printf("%d ", (int)*ptr);
            if (j == 0)
                ii = *ptr;
            else if (j == 1)
                jj = *ptr;
            ptr++;
        }
        printf("\n");
        board[ii][jj] = (board[ii][jj] + 1) % 3;
    }
    fflush(stdout); // the whole report, at once, even into a file or a pipe
}

// Goes over the board in selection through a 5 x 5 pixel pick region at the pointer.
void pickSquares(int button, int state, int x, int y)
{
    GLuint selectBuf[BUFSIZE];
    GLint viewport[4];
    Selection select;

    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN)
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    selectBegin(select, selectBuf, BUFSIZE);
    selectInitNames(select);
    selectPushName(select, 0);

    projection.push();
    projection.loadIdentity();
    projection.pickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
    viewVolume();
    drawSquares(&select);
    projection.pop();

    GLint hits = selectEnd(select);
    processHits(hits, selectBuf);
    glutPostRedisplay();
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    drawSquares(NULL);
    glFlush();
}

// Fixed projection: the board always fills the window, stretched if need be.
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
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB);
    glutInitWindowSize(100, 100);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutMouseFunc(pickSquares);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
