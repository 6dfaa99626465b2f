// Stands in for the originals' demo frame (common/demo_frame.h) on a twin's own matrix stack:
// glViewport to the whole window, then in place of glMatrixMode(GL_PROJECTION), glLoadIdentity
// and glOrtho or gluOrtho2D, the projection stack reset and given the fitted orthographic view.
// The fit itself is common/aspect_fit.h's, the same arithmetic as the originals'.
#ifndef TWIN_FRAME_H
#define TWIN_FRAME_H

#include "matrix.h"

void aspectFitOrtho2D(MatrixStack &projection, int w, int h, double left, double right,
                      double bottom, double top);
void aspectFitOrtho(MatrixStack &projection, int w, int h, double left, double right,
                    double bottom, double top, double zNear, double zFar);

#endif
