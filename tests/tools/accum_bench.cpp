// Times one redraw of an accumulation demo (its own display: eight passes and the accumulation
// buffer, or the sums in memory where the window has none or DEMO_ACCUM=memory asks for them)
// against a single pass of the same scene, in a 250 x 250 window on a private display, and
// prints the ratio. Built once per program, with that program's source compiled in.
#include "accum_buffer.h"
#include "display.h"
#include "scene.h"

#include <GL/glut.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void display(void);
void reshape(int, int);

static double medianMs(void (*draw)(void), int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; i++) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// One pass under the projection and modelview matrix that the last redraw left.
static void onePass(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    displayObjects(SCENE_DEPTH_OFFSET);
}

int main(int argc, char **argv)
{
    setenv("DISPLAY", demo::displayName().c_str(), 1);
    glutInit(&argc, argv);
    accumInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutCreateWindow(PROGRAM_NAME);
    init();
    reshape(250, 250);
    display();
    const int runs = argc > 1 ? atoi(argv[1]) : 200;
    double eight = medianMs(display, runs), one = medianMs(onePass, runs);
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    const char *how = getenv("DEMO_ACCUM");
    bool memory = bits == 0 || (how && std::string(how) == "memory");
    printf("%s, 250 x 250, sums %s, median of %d: redraw %.3f ms, single pass %.3f ms, ratio %.2f\n",
           PROGRAM_NAME, memory ? "in memory" : "in the accumulation buffer", runs, eight, one, eight / one);
    return 0;
}
