// board_pick: selection with a hierarchy of names on a 3 x 3 board.
// Each square's red and green come from its column and row, its blue from a state 0, 1, 2.
// A pick names the column and the row of every square under the pointer and steps its state.
// Left button: pick, print the hit records and step the squares hit.  Esc: quit.
#include <GL/glut.h>
#include <cstdio>
#include <cstdlib>

#define BUFSIZE 512 // selection buffer: room for every hit record a pick can make

int board[3][3]; // board[column][row]: 0, 1 or 2

void init(void)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            board[i][j] = 0;
    glClearColor(0.0, 0.0, 0.0, 0.0);
}

// The nine squares; in selection mode the column is the lower name, the row the upper one.
void drawSquares(GLenum mode)
{
    for (GLuint i = 0; i < 3; i++) {
        if (mode == GL_SELECT)
            glLoadName(i);
        for (GLuint j = 0; j < 3; j++) {
            if (mode == GL_SELECT)
                glPushName(j);
            glColor3f((GLfloat)((double)i / 3.0), (GLfloat)((double)j / 3.0),
                      (GLfloat)((double)board[i][j] / 3.0));
            glRecti(i, j, i + 1, j + 1);
            if (mode == GL_SELECT)
                glPopName();
        }
    }
}

// The fixed view of the 3 x 3 board, for drawing and, behind the pick matrix, for picking.
static void viewVolume(void)
{
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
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

// Redraws the board in selection mode through a 5 x 5 pixel pick region at the pointer.
void pickSquares(int button, int state, int x, int y)
{
    GLuint selectBuf[BUFSIZE];
    GLint viewport[4];

    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN)
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(BUFSIZE, selectBuf);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
    viewVolume();
    drawSquares(GL_SELECT);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glFlush();

    GLint hits = glRenderMode(GL_RENDER);
    processHits(hits, selectBuf);
    glutPostRedisplay();
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    drawSquares(GL_RENDER);
    glFlush();
}

// Fixed projection: the board always fills the window, stretched if need be.
void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    viewVolume();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB);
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
