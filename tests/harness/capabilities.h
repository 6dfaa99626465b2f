// What the GL in use can do that the suite relies on, as tools/gl_probe found it at the start of
// the run, and the reason a test cannot run on it. The probe writes a file of these lines:
//   # SUMMARY                   what summary() says, for people and ./demos
//   renderer TEXT
//   readback yes | no REASON    a single-buffered window keeps its picture once read back
//   resizes yes | no REASON     a window survives a storm of resizes
//   inputs yes | no REASON      a single-buffered window handles input sent while it draws
//   ends yes | no REASON        a single-buffered window that ends just after it draws says
//                               nothing on standard error
//   end-line TEXT               (any number) a line the GL wrote there as the probe window
//                               ended, its addresses written 0x*
// The suites read it from DEMO_GL_CAPABILITIES, by default gl-capabilities.txt in the build
// folder; where there is none, everything is taken to be there.
//
// What the GL itself writes to standard error as a program ends is laid at the GL's door, not
// the program's, where the probe's own window wrote the same lines as it ended: each time, in
// one line on the test's output and in gl-faults.txt beside that file, which the probe starts
// afresh in each run (./demos test prints it).
//
// The GL policy is chosen here, once, where a program is launched: launch (a program of the
// table) and onThisGL (any other) fill App's Options::gl from the probe's file; the driver
// below never reads it.
#ifndef DEMO_CAPABILITIES_H
#define DEMO_CAPABILITIES_H

#include "app.h"
#include "programs.h"

#include <functional>
#include <string>
#include <vector>

namespace demo {

struct Capability {
    bool present = true;
    std::string reason;   // why not, as the probe saw it
};

struct GLCapabilities {
    std::string renderer;
    Capability readback, resizes, inputs, ends;
    std::vector<std::string> endLines;   // what the probe window wrote as it ended, 0x* for addresses
};

// Writes the file, and starts the run's gl-faults.txt beside it afresh.
bool writeCapabilities(const std::string &path, const GLCapabilities &c);
// What the probe of this run found; `found` is false where no probe has run.
const GLCapabilities &glCapabilities(bool *found = nullptr);

// What App must do on a GL with these capabilities: pace input where it may leave input sent
// while a program draws unhandled, and leave out of a program's own errors the lines its window
// wrote as it ended, laying them at the GL's door (layAtTheGLsDoor).
GLPolicy glPolicy(const GLCapabilities &c);
// `opts` with the GL policy of this run's probe.
Options onThisGL(Options opts = Options());
// The options a program of the table, or its twin, is launched with: its window title where
// `opts` gives none, and the GL policy of this run's probe.
Options launch(const std::string &name, Options opts = Options());

// The line with every address (0x and hex digits) written 0x*, so that the same message from
// another run reads the same.
std::string withoutAddresses(const std::string &line);
// Each line of `text`, without its line end (a last one without an end too), written so.
std::vector<std::string> linesWithoutAddresses(const std::string &text);
// The lines, each in double quotes, joined by "; ".
std::string quoted(const std::vector<std::string> &lines);
// Why `written`, what a program wrote to standard error as it ended, is the GL's doing: it is
// one or more whole lines, each one that the probe's window wrote as it ended. Empty where it
// is not.
std::string endLinesOfTheGL(const GLCapabilities &c, const std::string &written);
// Says in one line that a fault was laid at the GL's door (the test suites add the test's name):
// on standard output, and in the run's gl-faults.txt.
void layAtTheGLsDoor(const std::string &line);
// Sets where the lines go (the suites' main, main.cpp, names each after its test), and returns
// where they went before.
std::function<void(const std::string &)> setGLFaultReporter(std::function<void(const std::string &)> report);
// The default reporter's work: the line on standard output and appended to gl-faults.txt.
void recordGLFault(const std::string &line);

// One line: the renderer, and what cannot be tested on it and why.
std::string summary(const GLCapabilities &c);

// Why a test of the program cannot run on this GL (it reads its picture back, and this GL then
// loses it); empty when it can.
std::string untestable(const Program &p);
// Why tests that storm a window with resizes cannot run on this GL; empty when they can.
std::string untestableStorms();
// Why a test that sends a program input while it still draws for the input before cannot run
// on this GL (the program may sleep on with that input unhandled); empty when it can.
std::string untestableInputs();
// Why the figures the lessons state cannot be checked on this GL (they were measured on another
// rasteriser); empty where they can.
std::string untestableLessonFigures();

} // namespace demo

#endif
