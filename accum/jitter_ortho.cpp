// jitter_ortho: full-scene antialiasing with the accumulation buffer under a fixed orthographic
// projection. Each redraw renders the lit still life eight times, the scene itself translated
// by a sub-pixel offset each time, and returns the average of the passes.
// On a GL without an accumulation buffer the same sums are kept in memory (accum_buffer.h).
// Keys: Esc quits.  No mouse buttons.
#include <GL/glut.h>
#include <cstdlib>

#include "demo_frame.h"
#include "accum_buffer.h"
#include "scene.h"

void display(void)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    accumClear();
    for (int jitter = 0; jitter < JITTER_PASSES; jitter++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        // 4.5 scene units span the shorter side of the window, so along that side this moves
        // the scene by the table's fraction of a pixel (along the longer side, by less).
        glTranslatef((GLfloat)(4.5 * (double)j8[jitter][0] / (double)viewport[2]),
                     (GLfloat)(4.5 * (double)j8[jitter][1] / (double)viewport[3]), 0.0);
        displayObjects(0.0);
        glPopMatrix();
        accum(GL_ACCUM, 1.0f / JITTER_PASSES);
    }
    accum(GL_RETURN, 1.0);
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho(w, h, -2.25, 2.25, -2.25, 2.25, -10.0, 10.0);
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
