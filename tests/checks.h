// GoogleTest checks over the driver's pictures and reports. A failing pixel check writes the
// picture to a PNG and names its path in the failure message.
#ifndef DEMO_CHECKS_H
#define DEMO_CHECKS_H

#include "driver.h"

#include <gtest/gtest.h>
#include <string>

namespace demo {

inline std::string artifactTag()
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = t ? std::string(t->test_suite_name()) + "." + t->name() : "picture";
    for (char &c : tag)
        if (c == '/')
            c = '_';
    return tag;
}

// The colour at window pixel (x, y), (0, 0) at the top-left.
inline ::testing::AssertionResult colourAt(const Image &img, int x, int y, Rgb want,
                                           int tolerance = 3)
{
    if (img.empty())
        return ::testing::AssertionFailure() << "no picture was captured";
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is outside the " << img.width << " x "
               << img.height << " picture, saved to " << img.saveArtifact(artifactTag());
    Rgb got = img.at(x, y);
    if (near(got, want, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << str(got) << ", expected " << str(want)
           << " within " << tolerance << "; picture saved to " << img.saveArtifact(artifactTag());
}

// Any picture property; on failure the picture is saved and the note explains it.
inline ::testing::AssertionResult pictureHolds(const Image &img, bool ok, const std::string &note)
{
    if (ok && !img.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << note << "; picture saved to " << img.saveArtifact(artifactTag());
}

// Two pictures agree pixel for pixel, within the tolerance.
inline ::testing::AssertionResult samePicture(const Image &a, const Image &b, int tolerance = 3)
{
    int n = a.diff(b, tolerance);
    if (n == 0 && !a.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << n << " pixels differ; pictures saved to " << a.saveArtifact(artifactTag()) << " and "
           << b.saveArtifact(artifactTag());
}

// `part` appears in `whole` with its top-left corner at (x, y): at most `allowed` pixels differ
// by more than the tolerance.
inline ::testing::AssertionResult containsAt(const Image &whole, const Image &part, int x, int y,
                                             int allowed = 0, int tolerance = 3)
{
    if (x < 0 || y < 0 || x + part.width > whole.width || y + part.height > whole.height)
        return ::testing::AssertionFailure()
               << "the " << whole.width << " x " << whole.height << " picture cannot hold the part; saved to "
               << whole.saveArtifact(artifactTag());
    int n = part.diff(whole.crop(x, y, part.width, part.height), tolerance);
    if (n <= allowed && !part.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << n << " pixels differ at (" << x << ", " << y << "), " << allowed << " allowed; pictures saved to "
           << whole.saveArtifact(artifactTag()) << " and " << part.saveArtifact(artifactTag());
}

// Waits until standard output holds at least as many bytes as want, then compares.
inline ::testing::AssertionResult outputIs(App &app, const std::string &want, double seconds = 5)
{
    app.waitOutput([&](const std::string &s) { return s.size() >= want.size(); }, seconds);
    std::string got = app.output();
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard output is\n[" << got << "]\nexpected\n["
                                         << want << "]";
}

// Starts a program and waits for its first settled picture.
#define START(app, ...)                                                                        \
    demo::App app(__VA_ARGS__);                                                                \
    ASSERT_TRUE(app.ready()) << "no picture; standard error: " << app.errors()

// Esc ends the program with status 0, having printed nothing to standard error.
inline void expectCleanEscape(App &app)
{
    app.escape();
    EXPECT_EQ(app.waitExit(), 0);
    EXPECT_EQ(app.errors(), "");
}

} // namespace demo

#endif
