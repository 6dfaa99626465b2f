// The aspect-fit rule, the one arithmetic of both sides: the originals' frame (demo_frame.cpp,
// through glOrtho and gluOrtho2D) and the twins' (core/standins/frame.cpp, through their own
// matrix stack) fit their bounds here. The window's shorter side spans the base rectangle
// exactly, the longer side gets the extra room. Bounds are scaled about 0, so a rectangle
// centred on the origin stays centred and one starting at 0 keeps its corner at the window's
// lower left. It calls no GL: a header both builds compile as it is.
#ifndef ASPECT_FIT_H
#define ASPECT_FIT_H

// bound * num / den in double precision, multiplication first; a zero bound stays exactly 0.
// A zero window size is not special-cased: the quotient is then an IEEE infinity or NaN.
inline double aspectScaled(double bound, int num, int den)
{
    if (bound == 0.0)
        return 0.0;
    return (bound * (double)num) / (double)den;
}

// The bounds of a w x h window's view: the bottom and top scaled by h / w where the window is
// no wider than high, else the left and right by w / h.
inline void aspectFitBounds(int w, int h, double *left, double *right, double *bottom, double *top)
{
    if (w <= h) {
        *bottom = aspectScaled(*bottom, h, w);
        *top = aspectScaled(*top, h, w);
    } else {
        *left = aspectScaled(*left, w, h);
        *right = aspectScaled(*right, w, h);
    }
}

#endif
