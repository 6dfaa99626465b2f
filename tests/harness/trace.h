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
        o.env.push_back(asanBehindAPreload());   // apitrace loads its GL wrapper ahead of everything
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
