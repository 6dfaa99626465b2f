// Apple's OpenGL framework keeps this header as <OpenGL/gl.h>; see GL/glut.h beside it.
#include <OpenGL/gl.h>
