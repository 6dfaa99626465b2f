// The GL probe of this run: it ran, and on llvmpipe, the GL these tests are made on, it found
// everything the suite needs, so that nothing is skipped or laid at the GL's door there. And
// what a program writes as it ends is laid at the GL's door only where it is all lines that the
// probe's window wrote as it ended, after the program was asked to end. A launch carries this
// run's GL policy, and a wait that runs out fails the test that waited (the suites' main).
#include "checks.h"

#include <csignal>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(GLProbe, FindsEveryCapabilityOnLlvmpipe)
{
    bool found = false;
    const demo::GLCapabilities &c = demo::glCapabilities(&found);
    ASSERT_TRUE(found) << "no result of the GL probe (ctest runs it first; or run gl_probe FILE "
                          "and point DEMO_GL_CAPABILITIES at FILE)";
    ASSERT_FALSE(c.renderer.empty());
    if (c.renderer.rfind("llvmpipe", 0) != 0)
        GTEST_SKIP() << "the GL of this run is " << c.renderer << ", not llvmpipe";
    EXPECT_TRUE(c.readback.present) << c.readback.reason;
    EXPECT_TRUE(c.resizes.present) << c.resizes.reason;
    EXPECT_TRUE(c.inputs.present) << c.inputs.reason;
    EXPECT_TRUE(c.ends.present) << c.ends.reason;
    EXPECT_TRUE(c.endLines.empty());
    EXPECT_EQ(demo::untestableStorms(), "");
    EXPECT_EQ(demo::untestableInputs(), "");
    for (const demo::Program &p : demo::programs())
        EXPECT_EQ(demo::untestable(p), "");
}

// A probe that found zink's line at the end of a single-buffered window.
demo::GLCapabilities zinkLike()
{
    demo::GLCapabilities c;
    c.renderer = "zink (llvmpipe)";
    c.ends = {false, "writes it"};
    c.endLines = {"MESA: error: zink: swapchain killed 0x*",
                  "MESA: error: zink: failed to update swapchain capabilities: VK_ERROR_SURFACE_LOST_KHR"};
    return c;
}

struct EndCase {
    const char *written;
    bool laid;
};

TEST(GLFaults, OnlyWholeLinesThatTheProbeWindowWroteAsItEnded)
{
    const demo::GLCapabilities c = zinkLike();
    const EndCase cases[] = {
        {"MESA: error: zink: swapchain killed 0x55d1b68d8900\n", true},
        {"MESA: error: zink: failed to update swapchain capabilities: VK_ERROR_SURFACE_LOST_KHR\n"
         "MESA: error: zink: swapchain killed 0x5607e3fa6880\n",
         true},
        {"", false},
        {"MESA: error: zink: swapchain killed 0x55d1b68d8900", false},   // not a whole line yet
        {"MESA: error: zink: swapchain killed 0x55d1b68d8900\nMesa: User error: GL_INVALID_ENUM in glEnable(0x1234)\n",
         false},
        {"Mesa: User error: GL_INVALID_ENUM in glEnable(0x1234)\n", false},
        {"MESA: error: zink: swapchain killed 0x55d1b68d8900 twice\n", false},
    };
    for (const EndCase &e : cases)
        EXPECT_EQ(demo::endLinesOfTheGL(c, e.written).empty(), !e.laid) << "[" << e.written << "]";
    EXPECT_EQ(demo::endLinesOfTheGL(demo::GLCapabilities(), cases[0].written), "") << "a probe that found nothing";
    EXPECT_EQ(demo::withoutAddresses("at 0x1f and 0xABC, not 10x2 or 0xg"), "at 0x* and 0x*, not 10x2 or 0xg");
}

// Every program of the table is launched with what the probe found: pacing where this GL loses
// input sent while a program draws, and its end lines excused.
TEST(GLPolicy, ALaunchCarriesWhatTheProbeFound)
{
    const demo::GLCapabilities &c = demo::glCapabilities();
    for (const demo::Program &p : demo::programs()) {
        demo::Options o = demo::launch(p.name);
        EXPECT_EQ(o.gl.paceInput, !c.inputs.present) << p.name;
        ASSERT_TRUE(o.gl.endLinesOfTheGL && o.gl.layAtTheGLsDoor) << p.name;
        EXPECT_EQ(o.title, p.title) << p.name;
    }
    demo::GLCapabilities losesInput = zinkLike();
    losesInput.inputs = {false, "leaves a key press unhandled"};
    EXPECT_TRUE(demo::glPolicy(losesInput).paceInput);
    const demo::GLPolicy zink = demo::glPolicy(zinkLike());
    EXPECT_FALSE(zink.paceInput);
    EXPECT_NE(zink.endLinesOfTheGL("MESA: error: zink: swapchain killed 0x55d1b68d8900\n"), "");
    EXPECT_EQ(zink.endLinesOfTheGL("bye\n"), "");
    EXPECT_FALSE(demo::Options().gl.paceInput) << "an App launched without a policy paces nothing";
}

// A program that never sleeps is never idle: the wait for it runs out, and that is a failure of
// this test, named with the program, what was awaited and for how long.
TEST(Reporters, AWaitThatRunsOutFailsTheTestThatWaited)
{
    demo::Options o;
    o.executable = "/bin/sh";
    o.args = {"-c", "while :; do :; done"};
    demo::App busy("sh", o);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(busy.idle(0.2)),
                            "sh: awaited the program waiting for input with nothing left to draw, "
                            "which did not come in 0.2 s");
}

struct OwnErrorsCase {
    const char *name;
    bool early, own;   // it writes zink's line before its end too; a line of its own at its end
    std::string kept;  // what ownErrors keeps
    bool laid;         // and whether it laid the rest at the GL's door
};

// A shell script writes lines to standard error before and as it ends (on SIGTERM); ownErrors
// leaves out only the GL's lines that come after the signal, and says so once.
TEST(GLFaults, AProgramKeepsWhatItWroteBeforeItsEndAndAnyLineOfItsOwn)
{
    const std::string killed = "MESA: error: zink: swapchain killed 0x5607e3fa6880\n";
    const OwnErrorsCase cases[] = {
        {"the GL's line at the end", false, false, "", true},
        {"the GL's line before the end and at it", true, false, killed, true},
        {"a line of its own at the end", false, true, killed + "bye\n", false},
    };
    std::vector<std::string> laid;
    for (const OwnErrorsCase &c : cases) {
        laid.clear();
        std::string say = "echo " + killed.substr(0, killed.size() - 1) + " >&2";
        demo::Options o;
        o.gl = demo::glPolicy(zinkLike());
        o.gl.layAtTheGLsDoor = [&](const std::string &m) { laid.push_back(m); };
        o.executable = "/bin/sh";
        o.args = {"-c", (c.early ? say + "; " : "") + "trap '" + say + (c.own ? "; echo bye >&2" : "") +
                            "; exit 0' TERM; echo started; while :; do sleep 0.01; done"};
        demo::App app("sh", o);
        // What it wrote before "started" has reached the pipe by then.
        ASSERT_TRUE(app.waitOutput([](const std::string &out) { return out.find("started") != std::string::npos; }));
        app.signal(SIGTERM);
        EXPECT_EQ(app.waitExit(), demo::exitedWith(0)) << c.name;
        EXPECT_EQ(app.ownErrors(), c.kept) << c.name;
        EXPECT_EQ(app.ownErrors(), c.kept) << c.name << ", asked again";
        ASSERT_EQ(laid.size(), c.laid ? 1u : 0u) << c.name;
        if (c.laid) {
            EXPECT_EQ(laid[0], "sh: standard error as it ended held only \"MESA: error: zink: swapchain killed 0x*\", "
                               "which zink (llvmpipe) also wrote as the GL probe's own single-buffered window "
                               "ended just after drawing");
        }
    }
}

} // namespace
