// jitter_persp: full-scene antialiasing with the accumulation buffer. Each redraw renders the
// lit still life eight times, the perspective frustum shifted by a sub-pixel offset each time,
// and returns the average of the passes.
// On a GL without an accumulation buffer the same sums are kept in memory (accum_buffer.h).
// Keys: Esc quits.  No mouse buttons.
#include <GL/glut.h>
#include <cmath>
#include <cstdlib>

#include "accum_buffer.h"
#include "scene.h"

// A frustum shifted so that the image moves by (pixdx, pixdy) pixels, and the eye moved by
// (eyedx, eyedy) while the plane at distance focus keeps its place on screen.
void accFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                GLdouble zFar, GLdouble pixdx, GLdouble pixdy, GLdouble eyedx, GLdouble eyedy,
                GLdouble focus)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLdouble xwsize = right - left;
    GLdouble ywsize = top - bottom;
    GLdouble dx = -(pixdx * xwsize / (GLdouble)viewport[2] + eyedx * zNear / focus);
    GLdouble dy = -(pixdy * ywsize / (GLdouble)viewport[3] + eyedy * zNear / focus);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left + dx, right + dx, bottom + dy, top + dy, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef((GLfloat)-eyedx, (GLfloat)-eyedy, 0.0);
}

// The same for a symmetric frustum given by its vertical field of view and aspect ratio.
void accPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar, GLdouble pixdx,
                    GLdouble pixdy, GLdouble eyedx, GLdouble eyedy, GLdouble focus)
{
    const GLdouble pi = 3.141592653589793;
    GLdouble fov2 = ((pi * fovy) / 180.0) * 0.5;
    GLdouble top = zNear / (cos(fov2) / sin(fov2));
    GLdouble bottom = -top;
    GLdouble right = top * aspect;
    GLdouble left = -right;

    accFrustum(left, right, bottom, top, zNear, zFar, pixdx, pixdy, eyedx, eyedy, focus);
}

void display(void)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    accumClear();
    for (int jitter = 0; jitter < JITTER_PASSES; jitter++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        accPerspective(50.0, (GLdouble)viewport[2] / (GLdouble)viewport[3], 1.0, 15.0,
                       j8[jitter][0], j8[jitter][1], 0.0, 0.0, 1.0);
        displayObjects(-5.0);
        accum(GL_ACCUM, 1.0f / JITTER_PASSES);
    }
    accum(GL_RETURN, 1.0);
    glFlush();
}

// The projection is rebuilt by every pass from the viewport set here.
void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    accumInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
