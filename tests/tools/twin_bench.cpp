// twin_bench [--runs N] [--redraws M] [NAME...]: the core-profile twins (or those of the
// programs NAME) against their originals in CPU
// time, on the GL in use, each program launched as the tests launch it (App, on this tool's
// private Xvfb). CPU time is the sum, over the program's threads, of their time on a CPU (the
// first field of /proc/PID/task/TID/schedstat, in ns): a clock tick of 10 ms would make ratios
// like 0.75 or 1.33 out of nothing at 30-40 ms. It prints two tables:
//
// Start: for each program of programs.txt with a twin, the CPU time that the program's process
// has used from its launch to the moment App::ready sees its first picture shown: the window
// mapped, the program idle, the picture not all black and settled. The median of N runs
// (default 15) of the original and of the twin, run in turn (original, twin, original, ...), so
// that a change in the machine's load falls on both; and the ratio twin / original. The
// originals run as they do by default (the two that accumulate with the GL's accumulation buffer
// where a window can have one).
//
// Redraw: for each program with a twin whose drawing reads its picture back (jitter_persp and
// jitter_ortho: eight passes a redraw), the CPU time of one redraw. Each redraw is asked for by
// filling the window black through the X server with an expose (App::fill); the CPU time is
// counted from just before the fill to the moment the redrawn picture (not all black) has
// settled with the program idle: the redraw's eight passes, its handling of the expose and its
// presentation. The median of M redraws (default 15) after the first picture, for the
// original with its sums in memory (DEMO_ACCUM=memory: eight read-backs), the original with the
// GL's accumulation buffer where a window can have one (asked of the GL as the programs ask it,
// through accumInitDisplayMode, in a window of this tool's own), and the twin (its passes in the
// layers of a texture array: no read-back), measured in three turns of a third of the redraws
// each, a program started afresh each turn; the ratios twin / original.
//
// Any wait that runs out is said on standard error and the status is then 1.
#include "accum_buffer.h"
#include "capabilities.h"
#include "programs.h"

#include <GL/glut.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kWaitSeconds = 30;   // the machine may be busy
constexpr int kRedrawTurns = 3;       // the redraws measured in three turns
bool failed = false;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void fail(const std::string &what)
{
    fprintf(stderr, "twin_bench: %s\n", what.c_str());
    failed = true;
}

// The options of the original (with `env`) or of its twin.
demo::Options optionsOf(const demo::Program &p, bool twin, std::vector<std::string> env = {})
{
    demo::Options o{.env = env};
    if (twin)
        o.executable = demo::programPath(p.twin);
    return demo::launch(p.name, o);
}

// The CPU time from launch to the first picture shown; -1 where it did not come.
double startMs(const demo::Program &p, bool twin)
{
    demo::App app(p.name, optionsOf(p, twin));
    if (!app.ready(kWaitSeconds)) {
        fail((twin ? p.twin : p.name) + ": no first picture");
        return -1;
    }
    double ms = demo::threadsCpuMs(app.programPid());
    if (ms < 0)
        fail((twin ? p.twin : p.name) + ": cannot read /proc/PID/task/*/schedstat");
    return ms;
}

// The CPU time of each of `redraws` redraws, added to `ms`; false where one did not come.
bool redrawsMs(const demo::Program &p, bool twin, const std::vector<std::string> &env, int redraws,
               std::vector<double> &ms)
{
    const std::string name = twin ? p.twin : p.name;
    demo::App app(p.name, optionsOf(p, twin, env));
    if (!app.ready(kWaitSeconds)) {
        fail(name + ": no first picture");
        return false;
    }
    for (int i = 0; i < redraws; i++) {
        double before = demo::threadsCpuMs(app.programPid());
        app.fill(demo::Rgb{0, 0, 0}, true);
        demo::Image img = app.waitPicture([](const demo::Image &i) { return !i.allBlack(); },
                                          "the picture redrawn after an expose", kWaitSeconds);
        double after = demo::threadsCpuMs(app.programPid());
        if (!img.problem.empty() || img.empty() || before < 0 || after < 0) {
            fail(name + ": redraw " + std::to_string(i + 1) + " not measured");
            return false;
        }
        ms.push_back(after - before);
    }
    return true;
}

// A figure with `decimals` places, or "-" where it was not measured.
std::string figure(double v, int decimals)
{
    if (v < 0)
        return "-";
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string ms(double v) { return figure(v, 1); }

std::string ratio(double a, double b) { return a < 0 || b <= 0 ? "-" : figure(a / b, 2); }

} // namespace

int main(int argc, char **argv)
{
    int runs = 15, redraws = 15;
    std::vector<std::string> only, twinned = demo::twinnedNames();
    for (int i = 1; i < argc; i++) {
        if (i + 1 < argc && strcmp(argv[i], "--runs") == 0)
            runs = atoi(argv[++i]);
        else if (i + 1 < argc && strcmp(argv[i], "--redraws") == 0)
            redraws = atoi(argv[++i]);
        else if (std::count(twinned.begin(), twinned.end(), argv[i]))
            only.push_back(argv[i]);
        else
            runs = 0;
    }
    if (runs < 1 || redraws < 1) {
        fprintf(stderr, "usage: twin_bench [--runs N] [--redraws M] [NAME...]   (N, M at least 1; "
                        "each NAME a program with a twin)\n");
        return 2;
    }
    demo::setTimeoutReporter([](const std::string &m) { fail(m); });
    unsetenv("DEMO_ACCUM");   // the defaults of the programs, and the accumulation buffer asked for as they ask

    // The GL in use, and whether a window of the accumulating programs' mode gets an
    // accumulation buffer, from a window of this tool's own on the same display.
    setenv("DISPLAY", demo::displayName().c_str(), 1);
    glutInit(&argc, argv);
    accumInitDisplayMode(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    int window = glutCreateWindow("twin_bench");
    GLint accumBits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
    const char *renderer = (const char *)glGetString(GL_RENDERER), *version = (const char *)glGetString(GL_VERSION);
    printf("on %s (%s)\n\n", renderer ? renderer : "?", version ? version : "?");
    glutDestroyWindow(window);

    printf("CPU time from launch to the first picture shown, median of %d, in ms\n", runs);
    printf("%-16s %10s %10s %14s\n", "program", "original", "twin", "twin/original");
    std::vector<const demo::Program *> accumulating;
    for (const demo::Program &p : demo::programs()) {
        if (p.twin.empty() || (!only.empty() && std::find(only.begin(), only.end(), p.name) == only.end()))
            continue;
        if (p.readsBack)
            accumulating.push_back(&p);
        std::vector<double> orig, twin;
        for (int r = 0; r < runs; r++) {
            orig.push_back(startMs(p, false));
            twin.push_back(startMs(p, true));
        }
        bool lost = std::count(orig.begin(), orig.end(), -1.0) || std::count(twin.begin(), twin.end(), -1.0);
        double o = lost ? -1 : median(orig), t = lost ? -1 : median(twin);
        printf("%-16s %10s %10s %14s\n", p.name.c_str(), ms(o).c_str(), ms(t).c_str(), ratio(t, o).c_str());
        fflush(stdout);
    }

    printf("\nCPU time of one redraw (eight passes, at the start size), from an expose to its settled "
           "picture, median of %d, in ms\n", redraws);
    printf("%-16s %10s %10s %10s %13s %13s\n", "program", "memory", "buffer", "twin", "twin/memory",
           "twin/buffer");
    for (const demo::Program *p : accumulating) {
        // In turns (memory, buffer, twin, memory, ...), so that a change in the machine's load
        // falls on all three.
        std::vector<double> samples[3];
        bool lost = false;
        for (int turn = 0, done = 0; turn < kRedrawTurns && done < redraws; turn++) {
            int n = (redraws - done + kRedrawTurns - turn - 1) / (kRedrawTurns - turn);   // the rest, shared out
            lost = !redrawsMs(*p, false, {"DEMO_ACCUM=memory"}, n, samples[0]) || lost;
            lost = (accumBits > 0 && !redrawsMs(*p, false, {}, n, samples[1])) || lost;
            lost = !redrawsMs(*p, true, {}, n, samples[2]) || lost;
            done += n;
        }
        double memory = lost ? -1 : median(samples[0]);
        double buffer = lost || accumBits == 0 ? -1 : median(samples[1]);
        double twin = lost ? -1 : median(samples[2]);
        printf("%-16s %10s %10s %10s %13s %13s\n", p->name.c_str(), ms(memory).c_str(), ms(buffer).c_str(),
               ms(twin).c_str(), ratio(twin, memory).c_str(), ratio(twin, buffer).c_str());
        fflush(stdout);
    }
    if (accumBits == 0)
        printf("(buffer: -, no window of theirs gets an accumulation buffer on this GL)\n");
    return failed ? 1 : 0;
}
