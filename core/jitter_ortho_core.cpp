// jitter_ortho_core: jitter_ortho with OpenGL 3.3 core. Each redraw renders the lit still life
// eight times, the scene itself translated by a sub-pixel offset each time in the program's
// own modelview matrix, and returns the average of the passes: the core profile has no
// accumulation buffer, so each pass is drawn into a layer of its own of a texture array and the
// return is one draw that adds the layers up in floats (accum_core.h).
// Keys: Esc quits.  No mouse buttons.
#include "standins/context.h"
#include "standins/frame.h"

#include <cstdlib>

#include "accum_core.h"
#include "scene_core.h"

void display(void)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    accumClear();
    for (int jitter = 0; jitter < JITTER_PASSES; jitter++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        modelview.push();
        // 4.5 scene units span the shorter side of the window, so along that side this moves
        // the scene by the table's fraction of a pixel (along the longer side, by less).
        modelview.translate((GLfloat)(4.5 * (double)j8[jitter][0] / (double)viewport[2]),
                            (GLfloat)(4.5 * (double)j8[jitter][1] / (double)viewport[3]), 0.0);
        displayObjects(0.0);
        modelview.pop();
        accumAdd(1.0f / JITTER_PASSES);
    }
    accumReturn(1.0);
    glFlush();
}

void reshape(int w, int h)
{
    aspectFitOrtho(projection, w, h, -2.25, 2.25, -2.25, 2.25, -10.0, 10.0);
    modelview.loadIdentity();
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
