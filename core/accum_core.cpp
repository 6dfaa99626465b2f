// The accumulation in a floating-point framebuffer object (accum_core.h).
#include "accum_core.h"

// A picture drawn over the whole viewport from a texture, times a weight: a strip of two
// triangles made from the vertex number alone (the vertex array object holds no arrays).
static const char *windowVertex = R"(
void main()
{
    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char *windowFragment = R"(
uniform sampler2D picture;
uniform float weight;
out vec4 fragColour;

void main()
{
    fragColour = weight * texelFetch(picture, ivec2(gl_FragCoord.xy), 0);
}
)";

static GLuint windowShader, windowVao;
// The sum in a float texture behind the framebuffer object, and the texture each pass is
// copied into, both the viewport's size.
static GLuint sumTexture, passTexture, sumFramebuffer;
static GLint area[4];

void accumInit(void)
{
    windowShader = twinProgram(windowVertex, windowFragment);
    glGenVertexArrays(1, &windowVao);
    glGenTextures(1, &sumTexture);
    glGenTextures(1, &passTexture);
    glGenFramebuffers(1, &sumFramebuffer);
}

static void makeTexture(GLuint texture, GLint format, GLsizei w, GLsizei h, GLenum layout, GLenum type)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, layout, type, NULL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void accumResize(void)
{
    glGetIntegerv(GL_VIEWPORT, area);
    GLsizei w = area[2] > 0 ? area[2] : 1, h = area[3] > 0 ? area[3] : 1;
    makeTexture(sumTexture, GL_RGBA32F, w, h, GL_RGBA, GL_FLOAT);
    makeTexture(passTexture, GL_RGB8, w, h, GL_RGB, GL_UNSIGNED_BYTE);
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sumTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void accumClear(void)
{
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the texture over the viewport, times the weight, with nothing between it and the
// framebuffer but the blending asked for.
static void drawTexture(GLuint texture, GLfloat weight)
{
    glDisable(GL_DEPTH_TEST);
    glUseProgram(windowShader);
    glUniform1f(glGetUniformLocation(windowShader, "weight"), weight);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(windowVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

void accumAdd(GLfloat value)
{
    glBindTexture(GL_TEXTURE_2D, passTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, area[0], area[1], area[2], area[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, sumFramebuffer);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawTexture(passTexture, value);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void accumReturn(GLfloat value)
{
    drawTexture(sumTexture, value);
}
