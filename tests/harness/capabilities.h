// What the GL in use can do that the suite relies on, as tools/gl_probe found it at the start of
// the run, and the reason a test cannot run on it. The probe writes a file of five lines:
//   # SUMMARY                   what summary() says, for people and ./demos
//   renderer TEXT
//   readback yes | no REASON    a single-buffered window keeps its picture once read back
//   resizes yes | no REASON     a window survives a storm of resizes
//   inputs yes | no REASON      a single-buffered window handles input sent while it draws
// The suites read it from DEMO_GL_CAPABILITIES, by default gl-capabilities.txt in the build
// folder; where there is none, everything is taken to be there.
#ifndef DEMO_CAPABILITIES_H
#define DEMO_CAPABILITIES_H

#include "programs.h"

#include <string>

namespace demo {

struct Capability {
    bool present = true;
    std::string reason;   // why not, as the probe saw it
};

struct GLCapabilities {
    std::string renderer;
    Capability readback, resizes, inputs;
};

bool writeCapabilities(const std::string &path, const GLCapabilities &c);
// What the probe of this run found; `found` is false where no probe has run.
const GLCapabilities &glCapabilities(bool *found = nullptr);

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
