// The demo frame: fits a square base view rectangle into a window of any shape without
// stretching it. Both operations set the viewport to the whole window, reset the projection
// matrix and leave it current; the caller's reshape selects the modelview matrix afterwards.
#ifndef DEMO_FRAME_H
#define DEMO_FRAME_H

void aspectFitOrtho2D(int w, int h, double left, double right, double bottom, double top);
void aspectFitOrtho(int w, int h, double left, double right, double bottom, double top,
                    double zNear, double zFar);

#endif
