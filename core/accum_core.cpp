// The accumulation in the layers of a texture array (accum_core.h).
#include "accum_core.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// The sum over the whole viewport: a strip of two triangles made from the vertex number alone
// (the vertex array object holds no arrays), each pixel the layers' pixels at the same place
// times their weights, added in floats one layer after another, then times the return's value.
static const char *sumVertex = R"(
void main()
{
    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char *sumFragment = R"(
uniform highp sampler2DArray layers;
uniform float weights[LAYERS];
uniform int passes;
uniform float value;
out vec4 fragColour;

void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < passes; i++)
        sum += weights[i] * texelFetch(layers, ivec3(gl_FragCoord.xy, i), 0);
    fragColour = value * sum;
}
)";

static GLuint sumShader, sumVao;
// The passes' layers, their shared depth buffer and the framebuffer object the passes are drawn
// through; the weight of each pass added so far.
static GLuint layers, depth, passFramebuffer;
static std::vector<GLfloat> weights;
static int layerCount;

void accumInit(int passes)
{
    layerCount = passes;
    char defines[32];
    snprintf(defines, sizeof defines, "#define LAYERS %d\n", passes);
    sumShader = twinProgram(sumVertex, sumFragment, defines);
    glGenVertexArrays(1, &sumVao);
    glGenTextures(1, &layers);
    glGenRenderbuffers(1, &depth);
    glGenFramebuffers(1, &passFramebuffer);
}

void accumResize(void)
{
    GLint area[4];
    glGetIntegerv(GL_VIEWPORT, area);
    GLsizei w = area[2] > 0 ? area[2] : 1, h = area[3] > 0 ? area[3] : 1;
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, layerCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, passFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The drawing goes into layer n.
static void drawInto(int n)
{
    glBindFramebuffer(GL_FRAMEBUFFER, passFramebuffer);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, layers, 0, n);
}

void accumClear(void)
{
    weights.clear();
    drawInto(0);
}

void accumAdd(GLfloat value)
{
    if ((int)weights.size() == layerCount) {
        fprintf(stderr, "accumAdd: more than %d passes in one sum\n", layerCount);
        exit(1);
    }
    weights.push_back(value);
    if ((int)weights.size() < layerCount)
        drawInto((int)weights.size());
}

void accumReturn(GLfloat value)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(sumShader);
    glUniform1fv(glGetUniformLocation(sumShader, "weights"), (GLsizei)weights.size(), weights.data());
    glUniform1i(glGetUniformLocation(sumShader, "passes"), (GLint)weights.size());
    glUniform1f(glGetUniformLocation(sumShader, "value"), value);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
    glBindVertexArray(sumVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}
