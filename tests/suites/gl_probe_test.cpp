// The GL probe of this run: it ran, and on llvmpipe, the GL these tests are made on, it found
// everything the suite needs, so that nothing is skipped there.
#include "capabilities.h"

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
    EXPECT_EQ(demo::untestableStorms(), "");
    EXPECT_EQ(demo::untestableInputs(), "");
    for (const demo::Program &p : demo::programs())
        EXPECT_EQ(demo::untestable(p), "");
}

} // namespace
