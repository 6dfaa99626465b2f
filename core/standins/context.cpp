// The context and the shaders of the twins (context.h).
#include "context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void twinInit(int *argc, char **argv, unsigned int displayMode)
{
    glutInit(argc, argv);
#ifndef __EMSCRIPTEN__
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
#endif
    glutInitDisplayMode(displayMode);
}

// The sums read from float textures need high precision samplers too (lowp by default).
static const char *esLines = "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n";
#ifndef __EMSCRIPTEN__
static const char *desktopLines = "#version 330 core\n";
#endif

// OpenGL ES takes its own; desktop GL takes 3.3's, or with DEMO_GLSL=es the ES ones too (a GL
// with ARB_ES3_compatibility compiles them), to try the shaders as ES compiles them.
static const char *versionLines(void)
{
#ifdef __EMSCRIPTEN__
    return esLines;
#else
    const char *glsl = getenv("DEMO_GLSL");
    return glsl && strcmp(glsl, "es") == 0 ? esLines : desktopLines;
#endif
}

bool twinShadersES(void) { return versionLines() == esLines; }

static GLuint compile(GLenum kind, const char *defines, const char *source)
{
    GLuint shader = glCreateShader(kind);
    const char *parts[] = {versionLines(), defines, source};
    glShaderSource(shader, 3, parts, NULL);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(shader, sizeof log, NULL, log);
        fprintf(stderr, "the %s shader does not compile:\n%s\n",
                kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        exit(1);
    }
    return shader;
}

GLuint twinProgram(const char *vertexShader, const char *fragmentShader, const char *defines)
{
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(program, sizeof log, NULL, log);
        fprintf(stderr, "the shaders do not link:\n%s\n", log);
        exit(1);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void smoothLineWidths(GLfloat *granularity, GLfloat range[2])
{
#if defined(GL_SMOOTH_LINE_WIDTH_RANGE) && !defined(__EMSCRIPTEN__)   // GLUT's GL 1.x header defines it there
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, granularity);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, range);
#else
    *granularity = 0.0f;
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
#endif
}
