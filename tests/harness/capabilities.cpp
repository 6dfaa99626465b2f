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

std::string untestableInputs()
{
    const GLCapabilities &c = glCapabilities();
    return cannot(c, c.inputs, "input sent while a program draws");
}

} // namespace demo
