// gl_probe OUT: finds out what the GL in use can do that the suite relies on, with a program of
// its own as small as it can be, and writes what it found to OUT (see capabilities.h):
// - readback: a single-buffered window that reads its own picture back (glReadPixels, as the
//   accumulation demos do) still shows that picture;
// - resizes: a window survives a storm of resizes, single- and double-buffered, and says
//   nothing on standard error;
// - inputs: a single-buffered window handles key presses that come while it still shows the
//   picture of the one before (a GL that reads the window's X connection from a thread of its
//   own takes such an event off the socket, and GLUT sleeps on with it unhandled);
// - ends: a single-buffered window that ends just after it has drawn says nothing on standard
//   error (a GL still showing that picture from a thread of its own may find the window gone,
//   and say so); what it says there is kept, to be laid at the GL's door where a program says
//   the same as it ends. The other checks leave such lines out in the same way.
// It prints one line: the renderer and what cannot be tested on it, and why.
//
// gl_probe draw single|double|readback|keys|end is the probe program itself: a GLUT window,
// single- or double-buffered, that clears to blue, draws a yellow triangle over its lower-left
// half and shows it; "readback" is single-buffered and reads a pixel back before it shows the
// picture; "keys" is a larger single-buffered window that turns to the next colour at each key
// press; "end" is single-buffered and exits as soon as it has shown its first picture.
#include "capabilities.h"
#include "app.h"

#include <GL/glut.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kProbeSize = 100;   // the probe window, width and height
const int kKeysSize = 500;    // the "keys" window: as large as the programs', whose pictures
                              // take the GL's threads long enough to show

// ---- the probe program

bool singleBuffered = true, readsBack = false, countsKeys = false, endsAtOnce = false;
bool printed = false;
int keysSeen = 0;

// The colour of the "keys" window after `n` key presses: neighbours differ in every channel.
demo::Rgb keyColour(int n)
{
    return demo::Rgb{(n * 40) % 240 + 10, (n * 90 + 80) % 240 + 10, (n * 150 + 160) % 240 + 10};
}

void display(void)
{
    if (!printed) {   // the renderer, once the context is current
        printf("%s\n", (const char *)glGetString(GL_RENDERER));
        fflush(stdout);
        printed = true;
    }
    if (countsKeys) {
        demo::Rgb c = keyColour(keysSeen);
        glClearColor(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        return;
    }
    glClearColor(0.0, 0.5, 1.0, 1.0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0, 1.0, 0.0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0, -1.0);
    glVertex2f(1.0, -1.0);
    glVertex2f(-1.0, 1.0);
    glEnd();
    if (readsBack) {
        GLfloat pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    }
    if (singleBuffered)
        glFlush();
    else
        glutSwapBuffers();
    if (endsAtOnce)
        exit(0);
}

void reshape(int w, int h) { glViewport(0, 0, w, h); }

void keyboard(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
    if (countsKeys) {
        keysSeen++;
        glutPostRedisplay();
    }
}

int draw(int argc, char **argv, const std::string &mode)
{
    singleBuffered = mode != "double";
    readsBack = mode == "readback";
    countsKeys = mode == "keys";
    endsAtOnce = mode == "end";
    glutInit(&argc, argv);
    glutInitDisplayMode((singleBuffered ? GLUT_SINGLE : GLUT_DOUBLE) | GLUT_RGB);
    glutInitWindowSize(countsKeys ? kKeysSize : kProbeSize, countsKeys ? kKeysSize : kProbeSize);
    glutCreateWindow("gl_probe");
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMainLoop();
    return 0;
}

// ---- the runner

std::string lastProblem;
// What the probe has found so far: its later windows are run with the GL policy it gives.
demo::GLCapabilities found;

std::string self()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, n) : "gl_probe";
}

demo::Options probe(const char *mode)
{
    demo::Options o;
    o.executable = self();
    o.args = {"draw", mode};
    o.gl = demo::glPolicy(found);
    o.gl.layAtTheGLsDoor = [](const std::string &) {};   // left out of the probe's own checks, silently
    return o;
}

const demo::Rgb kBlue = demo::rgb(0.0, 0.5, 1.0), kYellow = demo::rgb(1.0, 1.0, 0.0);

// Why the probe's picture is not its blue with the yellow triangle; empty when it is.
std::string wrongPicture(const demo::Image &img)
{
    if (img.empty())
        return "no picture";
    demo::Rgb above = img.at(img.width * 3 / 4, img.height / 4), below = img.at(img.width / 4, img.height * 3 / 4);
    if (demo::near(above, kBlue) && demo::near(below, kYellow))
        return "";
    return "it shows " + demo::str(above) + " and " + demo::str(below) + " where it drew " +
           demo::str(kBlue) + " and " + demo::str(kYellow);
}

// The renderer, and whether a single-buffered window keeps its picture once read back.
demo::Capability readback(std::string *renderer)
{
    demo::App app("gl_probe", probe("readback"));
    demo::Capability c;
    if (!app.shown() || !app.waitOutput([](const std::string &s) { return s.find('\n') != std::string::npos; }))
        return {false, "the probe program printed no renderer; standard error: " + app.errors()};
    *renderer = app.output().substr(0, app.output().find('\n'));
    while (!renderer->empty() && renderer->back() == '\r')
        renderer->pop_back();
    demo::Image img = app.waitPicture([](const demo::Image &i) { return wrongPicture(i).empty(); },
                                      "its picture", 5);
    if (!img.problem.empty())
        c = {false, "a single-buffered window that reads its picture back loses it: " + wrongPicture(img)};
    app.escape();
    app.waitExit();
    if (!app.ownErrors().empty() && c.present)
        c = {false, "the single-buffered probe wrote to standard error: " + app.ownErrors()};
    return c;
}

// Resizes the probe window at random for `seconds`, as the input storms do, then once more to
// its own size: it must be alive, show its picture and have said nothing.
std::string storm(const char *mode, double seconds, unsigned seed)
{
    demo::App app("gl_probe", probe(mode));
    if (!app.ready())
        return std::string("the ") + mode + "-buffered probe showed nothing: " + lastProblem;
    std::mt19937 rng(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < end; i++) {
        demo::Size size = demo::stormWindowSize(rng);
        app.requestResize(size.width, size.height);
        if (!app.alive())
            break;
    }
    std::string where = std::string("the ") + mode + "-buffered probe window, resized at random, ";
    if (app.alive())
        app.resize(kProbeSize, kProbeSize);
    if (!app.alive())
        return where + app.waitExit().describe() + (app.ownErrors().empty() ? "" : ": " + app.ownErrors());
    std::string wrong = wrongPicture(app.settled());
    if (!wrong.empty())
        return where + "shows the wrong picture: " + wrong;
    app.escape();
    app.waitExit();
    if (!app.ownErrors().empty())
        return where + "wrote to standard error: " + app.ownErrors();
    return "";
}

demo::Capability resizes()
{
    // The faults seen here strike within a few hundred resizes, but not at every storm.
    for (int round = 0; round < 2; round++)
        for (const char *mode : {"single", "double"}) {
            std::string why = storm(mode, 0.7, 1234u + (unsigned)round);
            if (!why.empty())
                return {false, why};
        }
    return {};
}

// Sends the "keys" window two key presses at a time, the second while it draws for the first,
// and awaits the colour of both each time. On zink one pair in ten or so leaves the second
// press unhandled until the next event comes, under load fewer; a hundred pairs find that all but
// surely, and take a few seconds where every press is handled.
demo::Capability inputs()
{
    const int kPairs = 100;
    const double kWait = 3;   // seconds; a handled press shows within milliseconds
    demo::App app("gl_probe", probe("keys"));
    if (!app.ready())
        return {false, "the key-counting probe showed nothing: " + lastProblem};
    for (int n = 2; n <= 2 * kPairs; n += 2) {
        app.key('k');
        app.key('k');
        const demo::Rgb want = keyColour(n);
        demo::Image img = app.waitPicture(
            [&](const demo::Image &i) { return demo::near(i.at(kKeysSize / 2, kKeysSize / 2), want); },
            "the colour of key press " + std::to_string(n), kWait);
        if (!img.problem.empty()) {
            demo::Rgb got = img.empty() ? demo::Rgb{} : img.at(kKeysSize / 2, kKeysSize / 2);
            std::string shows = demo::near(got, keyColour(n - 1)) ? "the colour of the press before"
                                                                  : demo::str(got);
            return {false, "a single-buffered window left a key press sent while it drew unhandled: after " +
                               std::to_string(n) + " presses it showed " + shows + " for " +
                               std::to_string((int)kWait) + " s"};
        }
    }
    app.escape();
    app.waitExit();
    if (!app.ownErrors().empty())
        return {false, "the key-counting probe wrote to standard error: " + app.ownErrors()};
    return {};
}

// Starts the "end" window a few times; each must exit with status 0. What it writes to standard
// error goes to *lines, each line once, addresses as 0x*. On zink every run writes "swapchain
// killed" (its presentation of the picture finds the window gone); a few runs are enough to
// see all it says.
demo::Capability ends(std::vector<std::string> *lines)
{
    const int kRuns = 5;
    for (int run = 0; run < kRuns; run++) {
        demo::App app("gl_probe", probe("end"));
        demo::Exit e = app.waitExit();
        if (!(e == demo::exitedWith(0)))
            return {false, "the probe window that ends as soon as it has drawn: " + e.describe() +
                               (app.errors().empty() ? "" : ": " + app.errors())};
        for (const std::string &line : demo::linesWithoutAddresses(app.errors()))
            if (std::find(lines->begin(), lines->end(), line) == lines->end())
                lines->push_back(line);
    }
    if (lines->empty())
        return {};
    return {false, "a single-buffered window that ends just after it has drawn writes " + demo::quoted(*lines) +
                       " to standard error"};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "draw") == 0)
        return draw(argc, argv, argv[2]);
    if (argc != 2) {
        fprintf(stderr, "usage: gl_probe OUT (or gl_probe draw single|double|readback|keys|end, the probe program)\n");
        return 2;
    }
    demo::setTimeoutReporter([](const std::string &m) { lastProblem = m; });
    found.ends = ends(&found.endLines);
    found.readback = readback(&found.renderer);
    found.resizes = resizes();
    found.inputs = inputs();
    found.readback.reason = demo::folded(found.readback.reason);
    found.resizes.reason = demo::folded(found.resizes.reason);
    found.inputs.reason = demo::folded(found.inputs.reason);
    found.ends.reason = demo::folded(found.ends.reason);
    if (found.renderer.empty()) {
        fprintf(stderr, "gl_probe: the probe program did not run: %s\n", found.readback.reason.c_str());
        return 1;
    }
    if (!demo::writeCapabilities(argv[1], found)) {
        fprintf(stderr, "gl_probe: cannot write %s\n", argv[1]);
        return 1;
    }
    printf("%s\n", demo::summary(found).c_str());
    return 0;
}
