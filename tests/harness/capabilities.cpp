/*
 * Keeps what the GL probe found in a small text file, reads it back once per process, and derives
 * from it how programs are launched and which tests cannot run. launch goes through onThisGL and
 * glPolicy, which give the App its pacing of input and two functions for judging a program's last
 * error lines. Lines recognised as the GL's own reach a replaceable reporter, by default
 * recordGLFault, which appends them to gl-faults.txt beside the capabilities file.
 */
#include "capabilities.h"
#include "process.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace demo {

namespace {

// The capabilities' lines in the file, in order.
const struct {
    // The word that starts the line in the file, with the member it fills. Writing and reading
    // both walk this table, so one new row serves both.
    const char *name;
    Capability GLCapabilities::*member;
} kFields[] = {{"readback", &GLCapabilities::readback},
               {"resizes", &GLCapabilities::resizes},
               {"inputs", &GLCapabilities::inputs},
               {"ends", &GLCapabilities::ends}};

#ifndef DEMO_DEFAULT_GL_CAPABILITIES
#define DEMO_DEFAULT_GL_CAPABILITIES "gl-capabilities.txt"
#endif

std::string path() { return setting("DEMO_GL_CAPABILITIES", DEMO_DEFAULT_GL_CAPABILITIES); }

// gl-faults.txt in the folder of `capabilities`.
std::string faultsPath(const std::string &capabilities)
{
    // "out/gl-capabilities.txt" has its last slash at 3, so the first 4 characters are kept,
    // giving "out/gl-faults.txt"; without a slash the result is the bare file name.
    size_t slash = capabilities.rfind('/');
    return (slash == std::string::npos ? "" : capabilities.substr(0, slash + 1)) + "gl-faults.txt";
}

std::function<void(const std::string &)> &faultReporter()
{
    // Returned by reference so that setGLFaultReporter can replace it, and made at first use, so
    // it is ready however early it is called.
    static std::function<void(const std::string &)> r = recordGLFault;
    return r;
}

// "cannot test X on RENDERER: REASON (found by the GL probe)"
std::string cannot(const GLCapabilities &c, const Capability &which, const std::string &what)
{
    // An empty answer means that the test can run; the untestable functions pass it on as it is.
    if (which.present)
        return "";
    return "cannot test " + what + " on " + c.renderer + ": " + which.reason + " (found by the GL probe)";
}

} // namespace

bool writeCapabilities(const std::string &file, const GLCapabilities &c)
{
    std::ofstream out(file);
    // The leading # makes the reader skip this line; it is there for people.
    out << "# " << summary(c) << "\n";
    out << "renderer " << c.renderer << "\n";
    for (const auto &f : kFields) {
        const Capability &cap = c.*f.member;
        out << f.name << (cap.present ? " yes" : " no " + cap.reason) << "\n";
    }
    for (const std::string &line : c.endLines)
        out << "end-line " << line << "\n";
    // Opening with trunc empties the fault list, so faults recorded under earlier capabilities do
    // not mix with these. The result is false when either file could not be opened.
    std::ofstream faults(faultsPath(file), std::ios::trunc);
    return bool(out) && bool(faults);
}

const GLCapabilities &glCapabilities(bool *found)
{
    static bool read = false;
    static bool there = false;
    static GLCapabilities c;
    if (!read) {
        // Set before the file is opened, so a missing file is not tried again, and later changes
        // to the file are not seen by this process.
        read = true;
        std::ifstream in(path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#", 0) == 0)
                continue;
            size_t space = line.find(' ');
            // Split at the first space only, so "renderer A B" gives the key "renderer" and the
            // rest "A B". A line without a space is all key, with an empty rest.
            std::string key = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (key == "renderer") {
                c.renderer = rest;
                there = true;
            } else if (key == "end-line") {
                c.endLines.push_back(rest);
            }
            for (const auto &f : kFields)
                if (key == f.name) {
                    Capability &cap = c.*f.member;
                    // Only an exact "yes" counts as present. "no too slow" gives the reason "too
                    // slow"; other text is kept whole as the reason for an absent capability.
                    cap.present = rest == "yes";
                    cap.reason = rest.rfind("no ", 0) == 0 ? rest.substr(3) : rest;
                }
        }
    }
    // True only if a renderer line was read, which tells a probed GL from a missing or empty file.
    if (found)
        *found = there;
    return c;
}

GLPolicy glPolicy(const GLCapabilities &c)
{
    GLPolicy p;
    p.paceInput = !c.inputs.present;
    // c is captured by value, so the policy stays valid after the argument is gone.
    p.endLinesOfTheGL = [c](const std::string &written) { return endLinesOfTheGL(c, written); };
    p.layAtTheGLsDoor = layAtTheGLsDoor;
    return p;
}

Options onThisGL(Options opts)
{
    // Replaces whatever policy the caller had put in the options.
    opts.gl = glPolicy(glCapabilities());
    return opts;
}

Options launch(const std::string &name, Options opts)
{
    if (opts.title.empty())   // a twin's window has its original's title
        opts.title = programOrTwin(name).title;
    return onThisGL(opts);
}

std::string withoutAddresses(const std::string &line)
{
    std::string s;
    for (size_t i = 0; i < line.size(); i++) {
        s += line[i];
        // Addresses change from run to run, so they are masked to make lines comparable: "at
        // 0x7f12: bad" becomes "at 0x*: bad". A zero after a letter or digit starts no address, so
        // "10x20" stays as it is, as does "0x" with no hex digit after it.
        if (line[i] == '0' && i + 1 < line.size() && line[i + 1] == 'x' && (i == 0 || !isalnum((unsigned char)line[i - 1]))) {
            size_t j = i + 2;
            while (j < line.size() && isxdigit((unsigned char)line[j]))
                j++;
            if (j > i + 2) {
                s += "x*";
                // The loop's own step then lands on the first character after the digits.
                i = j - 1;
            }
        }
    }
    return s;
}

std::vector<std::string> linesWithoutAddresses(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the end of the text. "a\nb\n" gives two lines,
        // with no empty third, while blank lines in between are kept.
        size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(withoutAddresses(text.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

std::string quoted(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &line : lines)
        s += (s.empty() ? "\"" : "; \"") + line + "\"";
    return s;
}

std::string endLinesOfTheGL(const GLCapabilities &c, const std::string &written)
{
    // Text that stops in the middle of a line cannot be matched against whole lines, so it stays
    // with the program.
    if (written.empty() || written.back() != '\n')
        return "";
    std::vector<std::string> lines = linesWithoutAddresses(written);
    // One unknown line is enough to leave the whole text with the program. The lines compared are
    // masked, so those in endLines must be in the form withoutAddresses gives.
    for (const std::string &line : lines)
        if (std::find(c.endLines.begin(), c.endLines.end(), line) == c.endLines.end())
            return "";
    return "standard error as it ended held only " + quoted(lines) + ", which " + c.renderer +
           " also wrote as the GL probe's own single-buffered window ended just after drawing";
}

std::function<void(const std::string &)> setGLFaultReporter(std::function<void(const std::string &)> report)
{
    // The earlier reporter is handed back so that the caller can restore it. The new one must not
    // be empty, since layAtTheGLsDoor calls it unchecked.
    std::function<void(const std::string &)> before = std::move(faultReporter());
    faultReporter() = std::move(report);
    return before;
}

void layAtTheGLsDoor(const std::string &line) { faultReporter()(line); }

void recordGLFault(const std::string &line)
{
    printf("laid at the GL's door: %s\n", line.c_str());
    fflush(stdout);
    // One write of one line to a file opened for appending: tests running side by side do not
    // split each other's lines.
    std::string text = line + "\n";
    // If the file cannot be opened, the line printed above is the only record.
    if (FILE *f = fopen(faultsPath(path()).c_str(), "a")) {
        setvbuf(f, nullptr, _IOFBF, text.size() + 1);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

// The lessons' figures were measured on llvmpipe, Mesa's software rasteriser (also the one under
// zink, Mesa's GL on Vulkan). Another rasteriser may cover an edge pixel or light a vertex a level
// otherwise, or smooth polygons where llvmpipe does not, and is not at fault for it.
static bool measuredOnThis(const GLCapabilities &c)
{
    // An empty renderer means none was read; the figures are then tested as on llvmpipe.
    return c.renderer.empty() || c.renderer.find("llvmpipe") != std::string::npos;
}

std::string summary(const GLCapabilities &c)
{
    std::string s = "GL " + c.renderer + ": ";
    // Collects the untestable parts, with "; " put before each one but the first. With only
    // resizes absent for a reason R, the line reads "GL NAME: cannot test input storms (R)".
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
    s += missing.empty() ? "everything can be tested" : "cannot test " + missing;
    if (!c.inputs.present)
        s += "; other input is sent only once a program is idle";
    // Lines the GL writes at the end prevent no test, so they are added after the verdict and not
    // counted among what is missing.
    if (!c.ends.present)
        s += (c.endLines.empty() ? "; " : "; what it writes itself as a program ends is laid at its door: ") +
             c.ends.reason;
    return s;
}

std::string untestable(const Program &p)
{
    const GLCapabilities &c = glCapabilities();
    // A program that does not read its picture back is testable whatever the probe found about
    // readback.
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
