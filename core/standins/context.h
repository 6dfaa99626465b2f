// Stands in for the context GL 1.1 gives a program as it is: GLUT's window with the fixed
// pipeline behind it. A twin asks GLUT for an OpenGL 3.3 core context instead (in the browser
// OpenGL ES 3.0 / WebGL 2), finds its GL calls through libepoxy, and shades with GLSL programs
// where GL 1.1 shaded with glShadeModel, glColor and the built-in pipeline; the line widths it
// reports stand in for glGetFloatv(GL_LINE_WIDTH_GRANULARITY) and (GL_LINE_WIDTH_RANGE).
// Every other stand-in includes this header for the GL types.
#ifndef TWIN_CONTEXT_H
#define TWIN_CONTEXT_H

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GL/glut.h>
#else
#include <epoxy/gl.h>   // before GLUT's header, which would bring the GL 1.1 one
#include <GL/freeglut.h>
#endif

// glutInit and glutInitDisplayMode, with a 3.3 core context asked for in between (desktop GL).
void twinInit(int *argc, char **argv, unsigned int displayMode);

// A program from the two shaders' GLSL, written without a version line: desktop GL gets
// "#version 330 core", OpenGL ES "#version 300 es" and a float precision. `defines` (may be
// empty) comes after the version line. A compile or link error is shown on standard error with
// the shader's log, and ends the program.
GLuint twinProgram(const char *vertexShader, const char *fragmentShader, const char *defines = "");
// Whether the shaders are compiled as GLSL ES 3.00 (with Emscripten, or DEMO_GLSL=es), which
// lacks some of what GLSL 3.30 has (a multisample sampler, for one).
bool twinShadersES(void);

// The widths the GL offers for smoothed lines, its granularity and range, as GL 1.1 reports
// them (OpenGL ES has no smoothed lines: there, its range of plain line widths, granularity 0).
void smoothLineWidths(GLfloat *granularity, GLfloat range[2]);

#endif
