// The demo frame of the originals (demo_frame.h): the fitted bounds of aspect_fit.h handed to
// glOrtho or gluOrtho2D.
#include "demo_frame.h"
#include "aspect_fit.h"

// The Windows SDK's GL headers use the calling conventions that <windows.h> defines without
// including it themselves (freeglut's GL/glut.h does that for the programs).
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

// Shared by both forms: the viewport, a fresh projection matrix and the fitted bounds.
static void fitBounds(int w, int h, double *left, double *right, double *bottom, double *top)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    aspectFitBounds(w, h, left, right, bottom, top);
}

void aspectFitOrtho2D(int w, int h, double left, double right, double bottom, double top)
{
    fitBounds(w, h, &left, &right, &bottom, &top);
    gluOrtho2D(left, right, bottom, top);
}

void aspectFitOrtho(int w, int h, double left, double right, double bottom, double top,
                    double zNear, double zFar)
{
    fitBounds(w, h, &left, &right, &bottom, &top);
    glOrtho(left, right, bottom, top, zNear, zFar);
}
