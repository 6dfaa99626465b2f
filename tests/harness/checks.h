// GoogleTest checks over the driver's pictures and reports, in the manner of a GL conformance
// suite's pixel probes: each names its tolerance, and a failure says where, what was expected
// and what was seen, and writes the pictures to PNG files named after the test.
#ifndef DEMO_CHECKS_H
#define DEMO_CHECKS_H

#include "app.h"
#include "capabilities.h"
#include "programs.h"

#include <gtest/gtest.h>
#include <string>

namespace demo {

// How GoogleTest shows an exit in a failed comparison.
inline void PrintTo(const Exit &e, std::ostream *os) { *os << e.describe(); }

// The current test's name, for the files its failures write: Suite.Test or, for a case of a
// table, Suite.Test.case (Storm.ProgramSurvivesRandomInput.list_row), then -STATE.
inline std::string artifactTag(const std::string &state = "")
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = "picture";
    if (t) {
        std::string suite = t->test_suite_name();
        tag = suite.substr(suite.find('/') + 1) + "." + t->name();   // without the table's prefix
        for (char &c : tag)
            if (c == '/')
                c = '.';
    }
    return state.empty() ? tag : tag + "-" + state;
}

// Declares nothing: one statement that skips the test, saying why, where the GL probe of this
// run found that this GL cannot show what the program draws (capabilities.h).
#define SKIP_WHERE_THE_GL_CANNOT_SHOW(name)                                                    \
    do {                                                                                       \
        if (std::string why_ = demo::untestable(demo::programOrTwin(name)); !why_.empty())     \
            GTEST_SKIP() << why_;                                                              \
    } while (0)

// Declares nothing: one statement that skips a test that sends a program input while it still
// draws for the input before, where the GL may leave such input unhandled until the next event
// (the GL probe finds out).
#define SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING()                                          \
    do {                                                                                       \
        if (std::string why_ = demo::untestableInputs(); !why_.empty())                        \
            GTEST_SKIP() << why_;                                                              \
    } while (0)

// Declares `demo::App app`: the table's program `name`, launched (launch, capabilities.h) with
// the Options given, if any. Before it, skips the test where the GL cannot show the program;
// after it, ends the test with a failed assertion where no settled picture shows in time.
// Three statements in the test's own scope (the App must outlive them), so no if or else of
// its own around it.
#define START(app, name, ...)                                                                  \
    SKIP_WHERE_THE_GL_CANNOT_SHOW(name);                                                       \
    demo::App app(name, demo::launch(name __VA_OPT__(, ) __VA_ARGS__));                        \
    ASSERT_TRUE(app.ready()) << "no picture; standard error: " << app.errors()

// A view of a scene plane: scene x from `left` and y from `bottom`, `perUnit` pixels a unit,
// in a picture read from the top-left, as glOrtho or gluOrtho2D set it up.
struct View {
    double left, bottom, perUnit;
    Point pixel(double x, double y, int height) const
    {
        return Point{(int)((x - left) * perUnit), height - 1 - (int)((y - bottom) * perUnit)};
    }
    bool shows(const Image &img, double x, double y) const
    {
        Point p = pixel(x, y, img.height);
        return p.x >= 0 && p.y >= 0 && p.x < img.width && p.y < img.height;
    }
    // The colour at scene point (x, y), which must lie in the picture.
    Rgb at(const Image &img, double x, double y) const
    {
        Point p = pixel(x, y, img.height);
        return img.at(p.x, p.y);
    }
};

inline ::testing::AssertionResult noPicture(const Image &img)
{
    return ::testing::AssertionFailure()
           << (img.problem.empty() ? "no picture was captured" : img.problem);
}

// The colour at window pixel (x, y), (0, 0) at the top-left.
inline ::testing::AssertionResult colourAt(const Image &img, int x, int y, Rgb want,
                                           int tolerance = kTolerance)
{
    if (img.empty() || !img.problem.empty())
        return noPicture(img);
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

// The colour at (x, y) is either of two, as where an edge may fall on either side of a pixel.
inline ::testing::AssertionResult colourAtEither(const Image &img, int x, int y, Rgb a, Rgb b,
                                                 int tolerance = kTolerance)
{
    if (!img.empty() && x >= 0 && y >= 0 && x < img.width && y < img.height &&
        (near(img.at(x, y), a, tolerance) || near(img.at(x, y), b, tolerance)))
        return ::testing::AssertionSuccess();
    return colourAt(img, x, y, a, tolerance) << " (or " << str(b) << ")";
}

// Every pixel of the w x h block with its top-left corner at (x, y) has the colour.
inline ::testing::AssertionResult blockIs(const Image &img, int x, int y, int w, int h, Rgb want,
                                          int tolerance = kTolerance)
{
    if (img.empty() || !img.problem.empty())
        return noPicture(img);
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) {
            ::testing::AssertionResult r = colourAt(img, i, j, want, tolerance);
            if (!r)
                return r << " (in the " << w << " x " << h << " block at (" << x << ", " << y << "))";
        }
    return ::testing::AssertionSuccess();
}

// Any picture property; on failure the picture is saved and the note explains it.
inline ::testing::AssertionResult pictureHolds(const Image &img, bool ok, const std::string &note)
{
    if (img.empty() || !img.problem.empty())
        return noPicture(img) << "; " << note;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << note << "; picture saved to " << img.saveArtifact(artifactTag());
}

// What differs between `got` and the part of `want` at (x, y) of the same size: the number of
// pixels beyond the tolerance, the first of them and the largest channel difference.
inline std::string pictureDifference(const Image &got, const Image &want, int x0, int y0, int tolerance,
                                     int *differing)
{
    int n = 0, largest = 0, fx = -1, fy = -1;
    for (int y = 0; y < got.height; y++)
        for (int x = 0; x < got.width; x++) {
            int d = channelDifference(got.at(x, y), want.at(x0 + x, y0 + y));
            largest = std::max(largest, d);
            if (d > tolerance && n++ == 0)
                fx = x, fy = y;
        }
    *differing = n;
    if (n == 0)
        return "";
    return std::to_string(n) + " pixels differ by more than " + std::to_string(tolerance) +
           ", the first at (" + std::to_string(fx) + ", " + std::to_string(fy) + "): " +
           str(got.at(fx, fy)) + ", expected " + str(want.at(x0 + fx, y0 + fy)) +
           "; the largest channel difference is " + std::to_string(largest);
}

// Two pictures agree pixel for pixel, within the tolerance.
inline ::testing::AssertionResult samePicture(const Image &got, const Image &want,
                                              int tolerance = kTolerance)
{
    if (got.empty() || !got.problem.empty())
        return noPicture(got);
    if (want.empty() || !want.problem.empty())
        return noPicture(want) << " (the expected picture)";
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure()
               << "the picture is " << got.width << " x " << got.height << ", expected "
               << want.width << " x " << want.height;
    int n;
    std::string what = pictureDifference(got, want, 0, 0, tolerance, &n);
    if (n == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << "; pictures saved to " << got.saveArtifact(artifactTag("got")) << " and "
           << want.saveArtifact(artifactTag("expected"));
}

// `part` appears in `whole` with its top-left corner at (x, y): at most `allowed` pixels differ
// by more than the tolerance.
inline ::testing::AssertionResult containsAt(const Image &whole, const Image &part, int x, int y,
                                             int allowed = 0, int tolerance = kTolerance)
{
    if (whole.empty() || !whole.problem.empty())
        return noPicture(whole);
    if (part.empty() || !part.problem.empty())
        return noPicture(part) << " (the part)";
    if (x < 0 || y < 0 || x + part.width > whole.width || y + part.height > whole.height)
        return ::testing::AssertionFailure()
               << "the " << whole.width << " x " << whole.height << " picture cannot hold the "
               << part.width << " x " << part.height << " part at (" << x << ", " << y << ")";
    int n;
    std::string what = pictureDifference(part, whole, x, y, tolerance, &n);
    if (n <= allowed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << ") in the whole, " << what << " (" << allowed
           << " allowed); pictures saved to " << whole.saveArtifact(artifactTag("whole"))
           << " and " << part.saveArtifact(artifactTag("part"));
}

// `got` resembles `reference` as a rasteriser that rounds edges differently would draw it:
// each channel of each pixel lies within the tolerance of the reference pixel, or of the range
// that channel takes in the reference's 3 x 3 neighbourhood of that pixel. An edge mixture made
// a little differently passes; a wrong colour or an object moved by two pixels or more does not.
// At most `allowed` pixels may lie outside.
inline ::testing::AssertionResult resembles(const Image &got, const Image &reference, int allowed = 0,
                                            int tolerance = kTolerance)
{
    if (got.empty() || !got.problem.empty())
        return noPicture(got);
    if (got.width != reference.width || got.height != reference.height)
        return ::testing::AssertionFailure()
               << "the picture is " << got.width << " x " << got.height << ", the reference "
               << reference.width << " x " << reference.height;
    Point first;
    int outside = outsideNeighbourhoods(got, reference, tolerance, &first), fx = first.x, fy = first.y;
    if (outside <= allowed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << outside << " pixels (" << allowed << " allowed) lie outside their neighbourhood in the reference, the first at ("
           << fx << ", " << fy << "): " << str(got.at(fx, fy)) << ", reference " << str(reference.at(fx, fy))
           << "; pictures saved to " << got.saveArtifact(artifactTag("got")) << " and "
           << reference.saveArtifact(artifactTag("reference"));
}

// `got` resembles a committed gallery picture, but for one pixel in 10000. Measured against
// the committed in-memory sums: Mesa 22.3's accumulation buffer puts at most 1 pixel outside
// the neighbourhoods (jitter_ortho at 500 x 250), every object moved by one pixel about 40, by
// two pixels over 1800.
inline ::testing::AssertionResult resemblesGalleryPicture(const Image &got, const Image &committed)
{
    return resembles(got, committed, galleryAllowance(got));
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

// Esc ends the program with status 0, having printed nothing of its own to standard error
// (App::ownErrors).
inline void expectCleanEscape(App &app)
{
    app.escape();
    EXPECT_EQ(app.waitExit(), exitedWith(0));
    EXPECT_EQ(app.ownErrors(), "");
}

} // namespace demo

#endif
