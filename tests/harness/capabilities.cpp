#include "capabilities.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace demo {

namespace {

const char *const kFields[] = {"readback", "resizes", "inputs"};

Capability GLCapabilities::*field(const std::string &name)
{
    return name == "readback" ? &GLCapabilities::readback
           : name == "resizes" ? &GLCapabilities::resizes
                               : &GLCapabilities::inputs;
}

std::string path()
{
    const char *p = getenv("DEMO_GL_CAPABILITIES");
#ifdef DEMO_DEFAULT_GL_CAPABILITIES
    if (!p || !*p)
        p = DEMO_DEFAULT_GL_CAPABILITIES;
#endif
    return p && *p ? p : "gl-capabilities.txt";
}

// "cannot test X on RENDERER: REASON (found by the GL probe)"
std::string cannot(const GLCapabilities &c, const Capability &which, const std::string &what)
{
    if (which.present)
        return "";
    return "cannot test " + what + " on " + c.renderer + ": " + which.reason + " (found by the GL probe)";
}

} // namespace

bool writeCapabilities(const std::string &file, const GLCapabilities &c)
{
    std::ofstream out(file);
    out << "# " << summary(c) << "\n";
    out << "renderer " << c.renderer << "\n";
    for (const char *name : kFields) {
        const Capability &cap = c.*field(name);
        out << name << (cap.present ? " yes" : " no " + cap.reason) << "\n";
    }
    return bool(out);
}

const GLCapabilities &glCapabilities(bool *found)
{
    static bool read = false;
    static GLCapabilities c;
    static bool there = false;
    if (!read) {
        read = true;
        std::ifstream in(path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#", 0) == 0)
                continue;
            size_t space = line.find(' ');
            std::string key = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (key == "renderer") {
                c.renderer = rest;
                there = true;
            } else if (key == "readback" || key == "resizes" || key == "inputs") {
                Capability &cap = c.*field(key);
                cap.present = rest == "yes";
                cap.reason = rest.rfind("no ", 0) == 0 ? rest.substr(3) : rest;
            }
        }
    }
    if (found)
        *found = there;
    return c;
}

// The lessons' figures were measured on llvmpipe, Mesa's software rasteriser (also the one under
// zink, Mesa's GL on Vulkan). Another rasteriser may cover an edge pixel or light a vertex a level
// otherwise, or smooth polygons where llvmpipe does not, and is not at fault for it.
static bool measuredOnThis(const GLCapabilities &c)
{
    return c.renderer.empty() || c.renderer.find("llvmpipe") != std::string::npos;
}

std::string summary(const GLCapabilities &c)
{
    std::string s = "GL " + c.renderer + ": ";
    std::string missing;
    if (!c.readback.present)
        missing += "the programs that read their picture back (" + c.readback.reason + ")";
    if (!c.resizes.present)
        missing += (missing.empty() ? "" : "; ") + std::string("input storms (") + c.resizes.reason + ")";
    if (!c.inputs.present)
        missing += (missing.empty() ? "" : "; ") + std::string("input sent while a program draws (") +
                   c.inputs.reason + ")";
    if (!measuredOnThis(c))
        missing += (missing.empty() ? "" : "; ") + std::string("the lessons' figures (measured on llvmpipe)");
    return s + (missing.empty() ? "everything can be tested" : "cannot test " + missing);
}

std::string untestable(const Program &p)
{
    const GLCapabilities &c = glCapabilities();
    return p.readsBack ? cannot(c, c.readback, p.name + ", which reads its picture back") : "";
}

std::string untestableStorms()
{
    const GLCapabilities &c = glCapabilities();
    return cannot(c, c.resizes, "input storms");
}

std::string untestableLessonFigures()
{
    const GLCapabilities &c = glCapabilities();
    return measuredOnThis(c) ? "" : "the lessons' figures are measured on llvmpipe; this GL is " + c.renderer;
}

std::string untestableInputs()
{
    const GLCapabilities &c = glCapabilities();
    return cannot(c, c.inputs, "input sent while a program draws");
}

} // namespace demo
