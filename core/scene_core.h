// The lit still life of the two accumulation twins, as accum/scene.h has it for the originals:
// the jitter table, the one-time lighting set-up and the drawing of the four solids, here
// through the program's own matrix stacks and the fixed lighting equation in a shader.
#ifndef SCENE_CORE_H
#define SCENE_CORE_H

#include "standins/matrix.h"

// The number of jittered passes in one redraw; each adds 1 / JITTER_PASSES of itself.
#define JITTER_PASSES 8

// Eight sub-pixel offsets (x, y), in pixels, one per accumulation pass, used in this order.
extern const float j8[JITTER_PASSES][2];

// The stacks the scene is drawn through; the twin's reshape and display set them.
extern MatrixStack projection, modelview;

void init(void);
// Draws the torus, cube, sphere and octahedron; a non-zero depth offset first pushes the
// scene back along z. Leaves the modelview matrix as it found it.
void displayObjects(float depthOffset);

#endif
