// The lit still life shared by the two accumulation demos: the jitter table, the one-time
// lighting set-up and the drawing of the four solids.
#ifndef ACCUM_SCENE_H
#define ACCUM_SCENE_H

// The number of jittered passes in one redraw; each adds 1 / JITTER_PASSES of itself.
#define JITTER_PASSES 8

// Eight sub-pixel offsets (x, y), in pixels, one per accumulation pass, used in this order.
extern float j8[JITTER_PASSES][2];

void init(void);
// Draws the torus, cube, sphere and octahedron; a non-zero depth offset first pushes the
// scene back along z. Leaves the modelview matrix as it found it.
void displayObjects(float depthOffset);

#endif
