// frame_tap: a library loaded ahead of GL into a demo (LD_PRELOAD) that writes out what the
// program draws, for the gallery's animations and edge crops, with the program unchanged.
// With DEMO_FRAME_TAP=DIR it writes, numbered in call order:
//   DIR/NNNN-swap.ppm   the back buffer as each glXSwapBuffers is about to show it
//   DIR/NNNN-read.ppm   the pixels of each glReadPixels of RGBA floats (the in-memory
//                       accumulation reads each pass that way), as 8-bit colours
// Each file is written to a temporary name and renamed, so a file that is there is whole.
#include <GL/gl.h>
#include <GL/glx.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

int written = 0;

// Writes w x h RGB bytes, bottom row first as GL reads them, as a PPM with the top row first.
void writePpm(const char *kind, int w, int h, const std::vector<unsigned char> &rgb)
{
    const char *dir = getenv("DEMO_FRAME_TAP");
    if (!dir || !*dir || w <= 0 || h <= 0)
        return;
    char name[64];
    snprintf(name, sizeof name, "/%04d-%s.ppm", written++, kind);
    std::string path = std::string(dir) + name, part = path + ".part";
    FILE *f = fopen(part.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = h - 1; y >= 0; y--)
        fwrite(&rgb[(size_t)y * w * 3], 1, (size_t)w * 3, f);
    fclose(f);
    rename(part.c_str(), path.c_str());
}

// The GL's own function of that name: the next one after this library's (the tap links to no GL
// itself; the program has loaded its own).
template <typename F> F real(const char *name) { return (F)dlsym(RTLD_NEXT, name); }

} // namespace

extern "C" void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                             void *pixels)
{
    static auto next = real<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *)>("glReadPixels");
    next(x, y, w, h, format, type, pixels);
    if (format != GL_RGBA || type != GL_FLOAT)
        return;
    const GLfloat *v = (const GLfloat *)pixels;
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < (size_t)w * h; i++)
        for (int c = 0; c < 3; c++) {
            GLfloat f = v[i * 4 + c];
            rgb[i * 3 + c] = (unsigned char)lrintf((f < 0 ? 0 : f > 1 ? 1 : f) * 255.0f);
        }
    writePpm("read", w, h, rgb);
}

extern "C" void glXSwapBuffers(Display *dpy, GLXDrawable drawable)
{
    static auto next = real<void (*)(Display *, GLXDrawable)>("glXSwapBuffers");
    static auto query = real<void (*)(Display *, GLXDrawable, int, unsigned int *)>("glXQueryDrawable");
    static auto get = real<void (*)(GLenum, GLint *)>("glGetIntegerv");
    static auto store = real<void (*)(GLenum, GLint)>("glPixelStorei");
    unsigned int w = 0, h = 0;
    query(dpy, drawable, GLX_WIDTH, &w);
    query(dpy, drawable, GLX_HEIGHT, &h);
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    // The program's pack alignment kept and given back (by hand rather than with the client
    // attribute stack, which a core-profile context has not).
    GLint alignment = 4;
    get(GL_PACK_ALIGNMENT, &alignment);
    store(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    store(GL_PACK_ALIGNMENT, alignment);
    writePpm("swap", (int)w, (int)h, rgb);
    next(dpy, drawable);
}
