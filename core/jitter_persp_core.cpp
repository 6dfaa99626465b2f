// jitter_persp_core: jitter_persp with OpenGL 3.3 core. Each redraw renders the lit still life
// eight times, the perspective frustum of the program's own projection matrix shifted by a
// sub-pixel offset each time, and returns the average of the passes: the core profile has no
// accumulation buffer, so each pass is drawn into a layer of its own of a texture array and the
// return is one draw that adds the layers up in floats (accum_core.h).
// Keys: Esc quits.  No mouse buttons.
#include "standins/context.h"

#include <cmath>
#include <cstdlib>

#include "accum_core.h"
#include "scene_core.h"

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

    projection.loadIdentity();
    projection.frustum(left + dx, right + dx, bottom + dy, top + dy, zNear, zFar);
    modelview.loadIdentity();
    modelview.translate((GLfloat)-eyedx, (GLfloat)-eyedy, 0.0);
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
        accumAdd(1.0f / JITTER_PASSES);
    }
    accumReturn(1.0);
    glFlush();
}

// The projection is rebuilt by every pass from the viewport set here.
void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    accumResize();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    init();
    accumInit(JITTER_PASSES);
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}
