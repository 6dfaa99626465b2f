// The aspect-fit rule: the window's shorter side spans the base rectangle exactly, the longer
// side gets the extra room. Bounds are scaled about 0, so a rectangle centred on the origin stays
// centred and one starting at 0 keeps its corner at the window's lower left.
#include "demo_frame.h"

// The Windows SDK's GL headers use the calling conventions that <windows.h> defines without
// including it themselves (freeglut's GL/glut.h does that for the programs).
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

// bound * num / den in double precision, multiplication first; a zero bound stays exactly 0.
// A zero window size is not special-cased: the quotient is then an IEEE infinity or NaN.
static double scaled(double bound, int num, int den)
{
    if (bound == 0.0)
        return 0.0;
    return (bound * (double)num) / (double)den;
}

// Shared by both forms: the viewport, a fresh projection matrix and the fitted bounds.
static void fitBounds(int w, int h, double *left, double *right, double *bottom, double *top)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (w <= h) {
        *bottom = scaled(*bottom, h, w);
        *top = scaled(*top, h, w);
    } else {
        *left = scaled(*left, w, h);
        *right = scaled(*right, w, h);
    }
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
