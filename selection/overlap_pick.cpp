// overlap_pick: selection-mode picking of three overlapping rectangles at three depths.
// The depth buffer shows yellow in front, cyan behind it and magenta at the back; a pick
// prints one hit record per rectangle under the pointer, in drawing order, with its depth.
// Left button: print the hit records under the pointer.  Esc: quit.
#include <GL/glut.h>
#include <cstdio>
#include <cstdlib>

#define BUFSIZE 512 // selection buffer: room for every hit record a pick can make

void init(void)
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glDepthRange(0.0, 1.0);
}

// The three rectangles, each named in selection mode.
void drawRects(GLenum mode)
{
    if (mode == GL_SELECT)
        glLoadName(1);
    glBegin(GL_QUADS);
    glColor3f(1.0, 1.0, 0.0);
    glVertex3i(2, 0, 0);
    glVertex3i(2, 6, 0);
    glVertex3i(6, 6, 0);
    glVertex3i(6, 0, 0);
    glEnd();
    if (mode == GL_SELECT)
        glLoadName(2);
    glBegin(GL_QUADS);
    glColor3f(0.0, 1.0, 1.0);
    glVertex3i(3, 2, -1);
    glVertex3i(3, 8, -1);
    glVertex3i(8, 8, -1);
    glVertex3i(8, 2, -1);
    glEnd();
    if (mode == GL_SELECT)
        glLoadName(3);
    glBegin(GL_QUADS);
    glColor3f(1.0, 0.0, 1.0);
    glVertex3i(0, 2, -2);
    glVertex3i(0, 7, -2);
    glVertex3i(5, 7, -2);
    glVertex3i(5, 2, -2);
    glEnd();
}

// The fixed view of the 8 x 8 scene, for drawing and, behind the pick matrix, for picking.
static void viewVolume(void)
{
    glOrtho(0.0, 8.0, 0.0, 8.0, -0.5, 2.5);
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

// Redraws the scene in selection mode through a 5 x 5 pixel pick region at the pointer.
void pickRects(int button, int state, int x, int y)
{
    GLuint buffer[BUFSIZE];
    GLint viewport[4];

    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN)
        return;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(BUFSIZE, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
    viewVolume();
    drawRects(GL_SELECT);
    glPopMatrix();
    glFlush();

    GLint hits = glRenderMode(GL_RENDER);
    processHits(hits, buffer);
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawRects(GL_RENDER);
    glFlush();
}

// Fixed projection: the 8 x 8 scene always fills the window, stretched if need be.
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
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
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
