// The GL calls a program made, read from an apitrace trace: each call's name and its numeric
// arguments, in order; and a program run under apitrace to get them.
#ifndef DEMO_APITRACE_H
#define DEMO_APITRACE_H

#include "app.h"
#include "capabilities.h"
#include "programs.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace demo {

struct Call {
    std::string name;
    std::string text;                   // the whole dumped line
    std::map<std::string, double> args; // numeric arguments by name
    std::string blob;                   // the bytes of its blob argument, where read (readTrace)

    bool has(const std::string &arg) const { return args.count(arg) != 0; }
    // The named numeric argument. A call without it is a problem reported naming the call, and
    // gives NaN, which no comparison accepts.
    double arg(const std::string &arg) const
    {
        auto it = args.find(arg);
        if (it != args.end())
            return it->second;
        reportProblem(name + " has no numeric argument '" + arg + "': " + text);
        return std::nan("");
    }
};

// Whether readTrace reads the blobs too: the bytes of each call's blob argument (an index list,
// a client array), and the calls apitrace made up itself ("// fake"), kept for theirs: it
// records a client array as a made-up glVertexPointer or glColorPointer when a draw reads it,
// and only that call holds the array's bytes.
enum class Blobs { Left, Read };

// The calls of the trace file, the ones apitrace made up itself left out unless their blobs are read.
inline std::vector<Call> readTrace(const std::string &path, Blobs blobs = Blobs::Left)
{
    std::vector<Call> calls;
    // apitrace writes the blobs as files blob_callN.bin into the folder it runs in.
    std::string dir;
    if (blobs == Blobs::Read) {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trace-blobs-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return calls;
        dir = pattern;
    }
    std::string cmd = (dir.empty() ? "" : "cd " + shellWord(dir) + " && ") + "apitrace dump --color=never " +
                      (dir.empty() ? "" : "--blobs ") + shellWord(path) + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return calls;
    static const std::regex callRe(R"(^\d+ (gl\w+)\((.*)\))");
    static const std::regex argRe(R"((\w+) = (-?[0-9][0-9.e+-]*|-?inf|-?nan))");
    static const std::regex blobRe(R"re(blob\("([^"]+)"\))re");
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        std::smatch m;
        if (!std::regex_search(s, m, callRe) || (dir.empty() && s.find("// fake") != std::string::npos))
            continue;
        Call c{m[1], s, {}, ""};
        std::string args = m[2];
        for (std::sregex_iterator it(args.begin(), args.end(), argRe), end; it != end; ++it)
            c.args[(*it)[1]] = std::stod((*it)[2]);
        std::smatch b;
        if (!dir.empty() && std::regex_search(args, b, blobRe)) {
            const std::string file = dir + "/" + b[1].str();
            c.blob = readFile(file);
            unlink(file.c_str());
        }
        calls.push_back(c);
    }
    pclose(p);
    if (!dir.empty())
        rmdir(dir.c_str());
    return calls;
}

// A fresh trace file name in the temporary folder.
inline std::string traceFile(const std::string &tag)
{
    const char *tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/trace-" + tag + "-" + std::to_string(getpid()) + ".trace";
}

// The calls of `name`, those with that name, in order.
inline std::vector<Call> callsNamed(const std::vector<Call> &calls, const std::string &name)
{
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// Runs a program of the table under apitrace (under its own window title), lets `drive` work
// it, ends it with Esc once it has handled everything and drawn, and returns its calls. Only the
// calls count: the start waits for the window and the program's first drawing, not for a
// picture. A window that does not show, or an end other than status 0, is a problem reported.
// With Blobs::Read the calls hold their blobs, the made-up ones kept (readTrace).
inline std::vector<Call> traceRun(const std::string &name, const std::function<void(App &)> &drive,
                                  Options o = Options(), Blobs blobs = Blobs::Left)
{
    std::string file = traceFile(name);
    {
        o.env.push_back(asanBehindAPreload());   // apitrace loads its GL wrapper ahead of everything
        o.launcher = {"apitrace", "trace", "-o", file};
        App app(name, launch(name, o));
        if (!app.shown())
            reportProblem(name + " showed no window under apitrace; standard error: " + app.errors());
        drive(app);
        app.idle();
        app.escape();
        Exit e = app.waitExit();
        if (!(e == exitedWith(0)))
            reportProblem(name + " under apitrace " + e.describe() + " on Esc");
    }
    std::vector<Call> calls = readTrace(file, blobs);
    unlink(file.c_str());
    return calls;
}

} // namespace demo

#endif
