// Reads the GL calls that a program made from an apitrace trace: each call's name and its
// numeric arguments, in order; and runs a program under apitrace to get them.
#ifndef DEMO_TRACE_H
#define DEMO_TRACE_H

#include "checks.h"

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

    bool has(const std::string &arg) const { return args.count(arg) != 0; }
    // The named numeric argument. A call without it is a failed assertion naming the call, and
    // gives NaN, which no comparison accepts.
    double arg(const std::string &arg) const
    {
        auto it = args.find(arg);
        if (it != args.end())
            return it->second;
        ADD_FAILURE() << name << " has no numeric argument '" << arg << "': " << text;
        return std::nan("");
    }
};

inline std::vector<Call> readTrace(const std::string &path)
{
    std::vector<Call> calls;
    std::string cmd = "apitrace dump --color=never " + shellWord(path) + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return calls;
    static const std::regex callRe(R"(^\d+ (gl\w+)\((.*)\))");
    static const std::regex argRe(R"((\w+) = (-?[0-9][0-9.e+-]*|-?inf|-?nan))");
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        std::smatch m;
        if (!std::regex_search(s, m, callRe) || s.find("// fake") != std::string::npos)
            continue;
        Call c{m[1], s, {}};
        std::string args = m[2];
        for (std::sregex_iterator it(args.begin(), args.end(), argRe), end; it != end; ++it)
            c.args[(*it)[1]] = std::stod((*it)[2]);
        calls.push_back(c);
    }
    pclose(p);
    return calls;
}

// A fresh trace file name in the test's working folder.
inline std::string traceFile(const std::string &tag)
{
    return "trace-" + tag + "-" + std::to_string(getpid()) + ".trace";
}

// Runs a program under apitrace, lets `drive` work it, ends it with Esc once it has handled
// everything and drawn, and returns its calls. Only the calls count: the start waits for the
// window and the program's first drawing, not for a picture.
inline std::vector<Call> traceRun(const std::string &program, const std::function<void(App &)> &drive,
                                  Options o = Options())
{
    std::string file = traceFile(program);
    {
        // apitrace loads its GL wrapper ahead of everything, and so ahead of the runtime of a
        // program built with AddressSanitizer; the runtime works behind it, so its check of the
        // order is turned off for traced runs (a build without the sanitizer ignores this).
        const char *asan = getenv("ASAN_OPTIONS");
        o.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
        o.launcher = {"apitrace", "trace", "-o", file};
        App app(program, launch(program, o));
        EXPECT_TRUE(app.shown()) << app.errors();
        drive(app);
        EXPECT_TRUE(app.idle());
        app.escape();
        EXPECT_EQ(app.waitExit(), exitedWith(0));
    }
    std::vector<Call> calls = readTrace(file);
    unlink(file.c_str());
    return calls;
}

} // namespace demo

#endif
