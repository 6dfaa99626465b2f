// GoogleTest checks over the driver's pictures and reports. A failing pixel check writes the
// picture to a PNG and names its path in the failure message.
#ifndef DEMO_CHECKS_H
#define DEMO_CHECKS_H

#include "driver.h"

#include <algorithm>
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

// `got` resembles `reference` as a rasteriser that may round edges differently would draw it:
// each channel of each pixel lies within the tolerance of the reference pixel, or of the range
// that channel takes in the reference's 3 x 3 neighbourhood of that pixel. An edge mixture made
// a little differently passes; a wrong colour or an object moved by two pixels or more does not.
inline ::testing::AssertionResult resembles(const Image &got, const Image &reference, int tolerance = 3)
{
    if (got.empty() || got.width != reference.width || got.height != reference.height)
        return ::testing::AssertionFailure()
               << "the picture is " << got.width << " x " << got.height << ", the reference "
               << reference.width << " x " << reference.height;
    int outside = 0, fx = -1, fy = -1;
    for (int y = 0; y < got.height; y++)
        for (int x = 0; x < got.width; x++) {
            Rgb g = got.at(x, y);
            if (near(g, reference.at(x, y), tolerance))
                continue;
            Rgb lo{255, 255, 255}, hi{0, 0, 0};
            for (int j = y - 1; j <= y + 1; j++)
                for (int i = x - 1; i <= x + 1; i++) {
                    if (i < 0 || j < 0 || i >= got.width || j >= got.height)
                        continue;
                    Rgb r = reference.at(i, j);
                    lo = Rgb{std::min(lo.r, r.r), std::min(lo.g, r.g), std::min(lo.b, r.b)};
                    hi = Rgb{std::max(hi.r, r.r), std::max(hi.g, r.g), std::max(hi.b, r.b)};
                }
            auto inRange = [&](int v, int l, int h) { return v >= l - tolerance && v <= h + tolerance; };
            if (inRange(g.r, lo.r, hi.r) && inRange(g.g, lo.g, hi.g) && inRange(g.b, lo.b, hi.b))
                continue;
            if (outside++ == 0)
                fx = x, fy = y;
        }
    if (outside == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << outside << " pixels lie outside their neighbourhood in the reference, the first at ("
           << fx << ", " << fy << "): " << str(got.at(fx, fy)) << ", reference " << str(reference.at(fx, fy))
           << "; pictures saved to " << got.saveArtifact(artifactTag()) << " and "
           << reference.saveArtifact(artifactTag());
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
