// Apple's GLUT framework keeps this header as <GLUT/glut.h>. The programs include <GL/glut.h>,
// so where the build uses that GLUT, it puts this folder first on the include path.
#include <GLUT/glut.h>
