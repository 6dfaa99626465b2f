// Apple's OpenGL framework keeps this header as <OpenGL/glu.h>; see GL/glut.h beside it.
#include <OpenGL/glu.h>
