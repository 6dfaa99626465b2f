// Runs a program under apitrace to get the GL calls it made (apitrace.h reads them).
#ifndef DEMO_TRACE_H
#define DEMO_TRACE_H

#include "apitrace.h"
#include "checks.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace demo {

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
