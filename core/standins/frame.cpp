// The demo frame of the twins (frame.h): the fitted bounds of aspect_fit.h handed to the
// projection stack.
#include "frame.h"
#include "aspect_fit.h"

// Shared by both forms: the viewport, a fresh projection matrix and the fitted bounds.
static void fitBounds(MatrixStack &projection, int w, int h, double *left, double *right,
                      double *bottom, double *top)
{
    glViewport(0, 0, w, h);
    projection.loadIdentity();
    aspectFitBounds(w, h, left, right, bottom, top);
}

void aspectFitOrtho2D(MatrixStack &projection, int w, int h, double left, double right,
                      double bottom, double top)
{
    fitBounds(projection, w, h, &left, &right, &bottom, &top);
    projection.ortho(left, right, bottom, top, -1.0, 1.0);
}

void aspectFitOrtho(MatrixStack &projection, int w, int h, double left, double right,
                    double bottom, double top, double zNear, double zFar)
{
    fitBounds(projection, w, h, &left, &right, &bottom, &top);
    projection.ortho(left, right, bottom, top, zNear, zFar);
}
