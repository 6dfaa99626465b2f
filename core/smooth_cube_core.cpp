// smooth_cube_core: smooth_cube with OpenGL 3.3 core, which has no quads and leaves polygon
// smoothing to the driver (llvmpipe does none). The cube's vertex and colour arrays are in buffer objects, each quad drawn as two
// triangles (corners 0, 1, 3 and 1, 2, 3, as GL splits a quad), back faces culled. At start
// the edges are smoothed the way the core profile offers: the cube is drawn, blended
// additively with no depth test, into a multisampled framebuffer object (four samples a
// pixel), whose samples are then averaged into the window by one more draw, a small shader
// reading the samples of a multisample texture (where the shaders are GLSL ES 3.00, which has
// no multisample sampler, as in the browser, by a blit); the far face drawn last adds its colours onto the near ones
// as before. The other mode is plain and depth-tested.
// Keys: t/T switches between the smoothed-and-blended and the depth-tested mode; Esc quits.
// No mouse buttons.
#include "standins/context.h"
#include "standins/matrix.h"

#include <cstdio>
#include <cstdlib>

bool polySmooth = 1;

#define NFACE 6
#define SAMPLES 4

static const char *vertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 projectionModelview;
out vec4 shade;

void main()
{
    shade = colour;
    gl_Position = projectionModelview * vec4(position, 1.0);
}
)";

static const char *fragmentShader = R"(
in vec4 shade;
out vec4 fragColour;

void main()
{
    fragColour = shade;
}
)";

// Each pixel of the window the mean of the samples at the same place: a strip of two triangles
// over the viewport made from the vertex number alone (the vertex array object holds no arrays).
static const char *resolveVertex = R"(
void main()
{
    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char *resolveFragment = R"(
uniform sampler2DMS samples;
out vec4 fragColour;

void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < SAMPLES; i++)
        sum += texelFetch(samples, ivec2(gl_FragCoord.xy), i);
    fragColour = sum / float(SAMPLES);
}
)";

static GLuint resolveProgram, resolveVao;
static bool resolveByBlit;   // GLSL ES: the samples averaged by glBlitFramebuffer instead

static GLuint program, cubeVao;
static MatrixStack projection, modelview;
// The multisampled framebuffer object of the smoothed mode and its colour (a multisample
// texture; a renderbuffer in the browser), the window's size.
static GLuint samplesFramebuffer, samplesColour;
static GLint windowW, windowH;

// The smoothed mode's framebuffer object, its colour and the way its samples are averaged, in
// place of glEnable(GL_POLYGON_SMOOTH); reshape gives the colour its size.
static void samplesInit(void)
{
    glGenFramebuffers(1, &samplesFramebuffer);
    resolveByBlit = twinShadersES();
    if (resolveByBlit) {
        glGenRenderbuffers(1, &samplesColour);
    } else {
        char defines[32];
        snprintf(defines, sizeof defines, "#define SAMPLES %d\n", SAMPLES);
        resolveProgram = twinProgram(resolveVertex, resolveFragment, defines);
        glGenVertexArrays(1, &resolveVao);
        glGenTextures(1, &samplesColour);
    }
}

static void init(void)
{
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    program = twinProgram(vertexShader, fragmentShader);
    samplesInit();
}

// The multisample texture the shader reads, attached to the framebuffer object bound (OpenGL
// ES 3.0 has no multisample textures: in the browser the samples are in a renderbuffer).
static void multisampleTexture(GLuint texture, GLsizei w, GLsizei h)
{
#ifndef __EMSCRIPTEN__
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, SAMPLES, GL_RGBA8, w, h, GL_TRUE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
#else
    (void)texture, (void)w, (void)h;
#endif
}

// The cube between the bounds; vertex n has red = bit 0, green = bit 1, blue = bit 2 of n.
void drawCube(GLdouble x0, GLdouble x1, GLdouble y0, GLdouble y1, GLdouble z0, GLdouble z1)
{
    static GLfloat v[8][3];
    static GLfloat c[8][4] = {
        {0.0, 0.0, 0.0, 1.0}, {1.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}, {1.0, 1.0, 0.0, 1.0},
        {0.0, 0.0, 1.0, 1.0}, {1.0, 0.0, 1.0, 1.0}, {0.0, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0},
    };
    // Quad 1, 5, 6, 2 winds the other way round from the rest.
    static GLubyte indices[NFACE][4] = {
        {4, 5, 6, 7}, {2, 3, 7, 6}, {0, 4, 7, 3}, {0, 1, 5, 4}, {1, 5, 6, 2}, {0, 3, 2, 1},
    };

    v[0][0] = v[3][0] = v[4][0] = v[7][0] = (GLfloat)x0;
    v[1][0] = v[2][0] = v[5][0] = v[6][0] = (GLfloat)x1;
    v[0][1] = v[1][1] = v[4][1] = v[5][1] = (GLfloat)y0;
    v[2][1] = v[3][1] = v[6][1] = v[7][1] = (GLfloat)y1;
    v[0][2] = v[1][2] = v[2][2] = v[3][2] = (GLfloat)z0;
    v[4][2] = v[5][2] = v[6][2] = v[7][2] = (GLfloat)z1;

    if (!cubeVao) {   // the arrays into buffer objects once; the bounds never change
        GLubyte triangles[NFACE][6];
        for (int f = 0; f < NFACE; f++) {
            const GLubyte *q = indices[f];
            GLubyte split[6] = {q[0], q[1], q[3], q[1], q[2], q[3]};
            for (int k = 0; k < 6; k++)
                triangles[f][k] = split[k];
        }
        GLuint buffers[3];
        glGenVertexArrays(1, &cubeVao);
        glBindVertexArray(cubeVao);
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, (void *)0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof c, c, GL_STATIC_DRAW);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, (void *)0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof triangles, triangles, GL_STATIC_DRAW);
    }
    glUseProgram(program);
    Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(cubeVao);
    glDrawElements(GL_TRIANGLES, NFACE * 6, GL_UNSIGNED_BYTE, (void *)0);
    glBindVertexArray(0);
}

void display(void)
{
    if (polySmooth) {
        glBindFramebuffer(GL_FRAMEBUFFER, samplesFramebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }

    modelview.push();
    modelview.translate(0.0, 0.0, -8.0);
    modelview.rotate(30.0, 1.0, 0.0, 0.0);
    modelview.rotate(60.0, 0.0, 1.0, 0.0);
    drawCube(-0.5, 0.5, -0.5, 0.5, -0.5, 0.5);
    modelview.pop();

    if (polySmooth) {   // each pixel the mean of its samples
        if (resolveByBlit) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, samplesFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, windowW, windowH, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!resolveByBlit) {
            glDisable(GL_BLEND);
            glUseProgram(resolveProgram);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, samplesColour);
            glBindVertexArray(resolveVao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glBindVertexArray(0);
        }
    }
    glFlush();
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    projection.loadIdentity();
    projection.perspective(30.0, (GLfloat)w / (GLfloat)h, 1.0, 20.0);
    modelview.loadIdentity();
    windowW = w > 0 ? w : 1;
    windowH = h > 0 ? h : 1;
    glBindFramebuffer(GL_FRAMEBUFFER, samplesFramebuffer);
    if (resolveByBlit) {
        glBindRenderbuffer(GL_RENDERBUFFER, samplesColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, SAMPLES, GL_RGBA8, windowW, windowH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samplesColour);
    } else {
        multisampleTexture(samplesColour, windowW, windowH);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 't':
    case 'T':
        polySmooth = !polySmooth;
        glutPostRedisplay();
        break;
    case 27:
        exit(0);
    }
}

int main(int argc, char **argv)
{
    twinInit(&argc, argv, GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(200, 200);
    glutCreateWindow(argv[0]);
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
