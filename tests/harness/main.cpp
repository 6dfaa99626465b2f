// The main of every test suite, linked instead of GoogleTest's own: GoogleTest's command line,
// then the harness's reporters, installed here and nowhere else before any test runs:
// - a wait that runs out, or input that cannot be given (reportProblem, waits.h), is a failed
//   assertion of the test that met it;
// - a fault laid at the GL's door (layAtTheGLsDoor, capabilities.h) is named after the test
//   that met it, in full (Patches/Experiment.ShowsItsEffect/blend_order_additive).
// The tools (tests/tools) have mains of their own and keep the default reporters or set theirs.
#include "capabilities.h"
#include "waits.h"

#include <gtest/gtest.h>
#include <string>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    demo::setTimeoutReporter([](const std::string &m) { ADD_FAILURE() << m; });
    demo::setGLFaultReporter([](const std::string &m) {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        demo::recordGLFault(t ? std::string(t->test_suite_name()) + "." + t->name() + ": " + m : m);
    });
    return RUN_ALL_TESTS();
}
