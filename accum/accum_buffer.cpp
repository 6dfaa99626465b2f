// The accumulation buffer, or the same sums in memory where the window has none. The choice is
// made afresh by each accumClear from the accumulation bits of the window actually created,
// since a window system may grant fewer buffers than were asked for.
#include "accum_buffer.h"

#include <GL/glut.h>
#include <cstdlib>
#include <cstring>
#include <vector>

static bool inMemory;             // the current redraw keeps its sum in memory
static GLint area[4];             // the viewport (x, y, width, height) that the sum covers
static std::vector<GLfloat> sum;  // RGBA per pixel of that area, bottom row first
static std::vector<GLfloat> pass; // the colour buffer as last read back, or the sum returned

static bool forcedInMemory(void)
{
    const char *how = getenv("DEMO_ACCUM");
    return how && strcmp(how, "memory") == 0;
}

void accumInitDisplayMode(unsigned int mode)
{
    glutInitDisplayMode(mode);
    if ((mode & GLUT_ACCUM) && (forcedInMemory() || !glutGet(GLUT_DISPLAY_MODE_POSSIBLE)))
        glutInitDisplayMode(mode & ~GLUT_ACCUM);
}

void accumClear(void)
{
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    inMemory = bits == 0 || forcedInMemory();
    if (!inMemory) {
        glClear(GL_ACCUM_BUFFER_BIT);
        return;
    }
    glGetIntegerv(GL_VIEWPORT, area);
    sum.assign((size_t)area[2] * area[3] * 4, 0.0f);
}

// Writes pixels over the whole area with nothing between them and the colour buffer: no depth
// or stencil test, blending, lighting, fog, texturing, dithering, logic op, masking or zoom.
static void drawArea(const std::vector<GLfloat> &pixels)
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_TRANSFORM_BIT |
                 GL_CURRENT_BIT);
    const GLenum off[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND,
                          GL_LIGHTING,   GL_FOG,          GL_TEXTURE_1D, GL_TEXTURE_2D,
                          GL_DITHER,     GL_COLOR_LOGIC_OP, GL_SCISSOR_TEST};
    for (GLenum cap : off)
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1.0, 1.0);
    // The raster position at the lower-left corner of the viewport.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(-1, -1);
    glDrawPixels(area[2], area[3], GL_RGBA, GL_FLOAT, pixels.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void accum(GLenum op, GLfloat value)
{
    if (!inMemory) {
        glAccum(op, value);
        return;
    }
    pass.resize(sum.size());
    if (op == GL_ACCUM) {
        glReadPixels(area[0], area[1], area[2], area[3], GL_RGBA, GL_FLOAT, pass.data());
        for (size_t i = 0; i < sum.size(); i++)
            sum[i] += value * pass[i];
    } else if (op == GL_RETURN) {
        for (size_t i = 0; i < sum.size(); i++) {
            GLfloat v = value * sum[i];
            pass[i] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        }
        drawArea(pass);
    }
}
