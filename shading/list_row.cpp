// list_row: a display list carries state. The list sets red, draws a triangle and moves the
// origin 1.5 along x; ten calls draw a row, and the line after it is red and starts where the
// origin was moved to. display never resets the modelview matrix, so a redraw without a reshape (an
// expose) draws the row 15 units further right.
// Keys: Esc quits.  No mouse buttons.
#include <GL/glut.h>
#include <cstdlib>

#include "demo_frame.h"

GLuint listName;

static void init(void)
{
    listName = glGenLists(1);
    glNewList(listName, GL_COMPILE);
    glColor3f(1.0, 0.0, 0.0);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0, 0.0);
    glVertex2f(1.0, 0.0);
    glVertex2f(0.0, 1.0);
    glEnd();
    glTranslatef(1.5, 0.0, 0.0);
    glEndList();
    glShadeModel(GL_FLAT);
}

static void drawLine(void)
{
    glBegin(GL_LINES);
    glVertex2f(0.0, 0.5);
    glVertex2f(15.0, 0.5);
    glEnd();
}

void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0, 1.0, 0.0); // never seen: the list sets red first
    for (GLuint i = 0; i < 10; i++)
        glCallList(listName);
    drawLine();
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho2D(w, h, 0.0, 2.0, -0.5, 1.5);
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
    glutInitWindowSize(650, 50);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
