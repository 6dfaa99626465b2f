// The four blending and smoothing programs seen from outside.
#include "checks.h"
#include "context.h"
#include "apitrace.h"

#include <cmath>
#include <cstdio>

using demo::App;
using demo::Image;
using demo::Rgb;
using demo::rgb;

namespace {

// ---- smooth_lines: 200 x 200 shows [-1, 1] in both directions, 100 pixels a unit.

// The window pixel of a view point at the given angle (degrees) and distance from the centre,
// in units of half the window's height.
demo::Point viewPoint(const Image &img, double degrees, double radius)
{
    double a = degrees * M_PI / 180.0, scale = img.height / 2.0;
    return demo::Point{(int)lround(img.width / 2.0 + radius * cos(a) * scale),
                       (int)lround(img.height / 2.0 - radius * sin(a) * scale)};
}

// The brightest value of one channel in a 5 x 5 block around a view point (viewPoint).
int channelNear(const Image &img, double degrees, double radius, int channel)
{
    auto [cx, cy] = viewPoint(img, degrees, radius);
    int best = 0;
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
            int v = img.at(cx + dx, cy + dy)[channel];
            best = v > best ? v : best;
        }
    return best;
}

// Green runs along `green` degrees and blue along `blue`, both through the centre.
::testing::AssertionResult linesAt(const Image &img, double green, double blue)
{
    for (double r : {0.3, 0.6}) {
        for (double a : {green, green + 180})
            if (channelNear(img, a, r, 1) < 200 || channelNear(img, a, r, 2) > 30)
                return demo::pictureHolds(img, false, "no green line at " + std::to_string(a));
        for (double a : {blue, blue + 180})
            if (channelNear(img, a, r, 2) < 200 || channelNear(img, a, r, 1) > 30)
                return demo::pictureHolds(img, false, "no blue line at " + std::to_string(a));
    }
    return ::testing::AssertionSuccess();
}

// Pixels that a line covers only partly: some green or blue, neither full nor black.
int partialPixels(const Image &img)
{
    return img.count([](Rgb p) {
        int v = p.g > p.b ? p.g : p.b;
        return p.r == 0 && v > 10 && v < 200;
    });
}

std::string lineWidthReport()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat g[2], range[2];
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, g);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    char buf[200];
    snprintf(buf, sizeof buf,
             "GL_LINE_WIDTH_GRANULARITY value is %3.1f\nGL_LINE_WIDTH_RANGE values are %3.1f %3.1f\n",
             g[0], range[0], range[1]);
    return buf;
}

TEST(SmoothLines, PrintsTheLineWidthLimitsOnceBeforeTheFirstFrame)
{
    const std::string report = lineWidthReport();
    START(piped, "smooth_lines", demo::Options{.stdoutPty = false});
    EXPECT_TRUE(demo::outputIs(piped, report));   // into a pipe too, without waiting for the exit
    demo::expectCleanEscape(piped);
    START(app, "smooth_lines");
    EXPECT_EQ(app.output(), report);   // already there when the first picture is
    app.keys("aArR");
    app.expose();
    app.resize(300, 200);
    demo::expectCleanEscape(app);
    EXPECT_EQ(app.output(), report);
}

TEST(SmoothLines, StartsSmoothedAndTheKeyTogglesPlainLines)
{
    START(app, "smooth_lines");
    Image smooth = app.settled();
    EXPECT_TRUE(linesAt(smooth, 135, 45));   // green from top-left, blue from top-right
    EXPECT_TRUE(demo::pictureHolds(smooth, partialPixels(smooth) > 100, "lines not smoothed"));
    // Blue is drawn on top; its smoothed coverage there is not quite whole, so up to 30 levels
    // of the green beneath show through.
    EXPECT_TRUE(demo::colourAt(smooth, 100, 100, rgb(0, 0, 1), 30));

    app.key('a');
    Image plain = app.waitChange(smooth);
    EXPECT_TRUE(linesAt(plain, 135, 45));
    EXPECT_EQ(partialPixels(plain), 0) << plain.saveArtifact(demo::artifactTag());
    EXPECT_EQ(plain.count([](Rgb p) { return p != Rgb{0, 0, 0} && p != Rgb{0, 255, 0} &&
                                             p != Rgb{0, 0, 255}; }), 0);

    app.key('A');
    EXPECT_TRUE(demo::samePicture(app.waitChange(plain), smooth));
    demo::expectCleanEscape(app);
}

TEST(SmoothLines, RTurnsGreenClockwiseAndBlueAnticlockwise)
{
    START(app, "smooth_lines");
    Image start = app.settled();
    app.key('r');
    Image once = app.waitChange(start);
    EXPECT_TRUE(linesAt(once, 115, 65));
    app.key('R');
    EXPECT_TRUE(linesAt(app.waitChange(once), 95, 85));
    for (int i = 2; i < 18; i++)   // 16 more: 18 presses in all make a full turn
        app.key('r');
    EXPECT_TRUE(demo::samePicture(app.waitPicture([&](const Image &i) { return i.diff(start) == 0; },
                                                  "the start picture again", 5), start));
}

// A plain line 3 pixels wide, steeper than 45 degrees or at 45, covers exactly 3 pixels of each
// row it crosses, all in its own colour, with black on either side: the row through the view
// point at `degrees` and `radius` (viewPoint), 10 pixels either way, must show that.
::testing::AssertionResult plainLineCrossesRow(const Image &img, double degrees, double radius, Rgb colour)
{
    const int kWidth = 3, kReach = 10;
    auto [cx, cy] = viewPoint(img, degrees, radius);
    int first = -1, last = -1, lit = 0;
    std::string row;
    for (int x = cx - kReach; x <= cx + kReach; x++) {
        Rgb p = img.at(x, cy);
        row += " " + str(p);
        if (p == colour) {
            first = first < 0 ? x : first;
            last = x;
            lit++;
        } else if (p != Rgb{0, 0, 0}) {
            lit = -1000;   // neither the line's colour nor the background: not a hard edge
        }
    }
    bool ok = lit == kWidth && last - first + 1 == kWidth;
    return demo::pictureHolds(img, ok, "row " + std::to_string(cy) + " from x = " + std::to_string(cx - kReach) +
                              " should cross the line at " + std::to_string(degrees) + " degrees in " +
                              std::to_string(kWidth) + " pixels of " + str(colour) + " between black ones:" + row);
}

::testing::AssertionResult plainLinesAt(const Image &img, double green, double blue)
{
    for (double r : {0.3, 0.6})
        for (double turn : {0.0, 180.0}) {
            ::testing::AssertionResult g = plainLineCrossesRow(img, green + turn, r, rgb(0, 1, 0));
            if (!g)
                return g;
            ::testing::AssertionResult b = plainLineCrossesRow(img, blue + turn, r, rgb(0, 0, 1));
            if (!b)
                return b;
        }
    return ::testing::AssertionSuccess();
}

// The plain lines keep the width of the smoothed ones, turned or not; `a` twice leads back to
// the same picture, and so does a redraw.
TEST(SmoothLines, PlainLinesAreThreePixelsWideWithHardEdges)
{
    START(app, "smooth_lines");
    Image smooth = app.settled();
    app.key('a');
    Image plain = app.waitChange(smooth);
    EXPECT_TRUE(plainLinesAt(plain, 135, 45));
    app.key('r');
    Image turned = app.waitChange(plain);
    EXPECT_TRUE(plainLinesAt(turned, 115, 65));
    app.key('a');
    Image smoothTurned = app.waitChange(turned);
    EXPECT_TRUE(linesAt(smoothTurned, 115, 65));
    EXPECT_TRUE(demo::pictureHolds(smoothTurned, partialPixels(smoothTurned) > 100, "lines not smoothed"));
    app.key('a');
    EXPECT_TRUE(demo::samePicture(app.waitChange(smoothTurned), turned, demo::kExact));
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // the barrier comes while it redraws
    app.expose();   // a redraw alone changes nothing; then a barrier that smooths them again
    app.key('a');
    EXPECT_TRUE(demo::samePicture(app.waitChange(turned), smoothTurned, demo::kExact));
    demo::expectCleanEscape(app);
}

// ---- masked_blend: 500 x 500 shows [-1.5, 1.5]; the sphere is centred at (225, 275) and the
// cube at (275, 225); both cover the pixels below.

const int kBoth[][2] = {{265, 240}, {210, 230}, {260, 270}};
const int kSphereOnly[2] = {240, 300}, kCubeOnly[2] = {320, 200};

// The sphere in front: where both lie, the pixel is the sphere's yellow alone.
bool sphereInFront(const Image &img)
{
    for (auto &p : kBoth) {
        Rgb c = img.at(p[0], p[1]);
        if (c.b > 25 || c.r < 120 || abs(c.r - c.g) > 5)
            return false;
    }
    return true;
}

// The cube in front: its cyan is added onto the sphere, which still shows through.
bool cubeInFront(const Image &img)
{
    for (auto &p : kBoth) {
        Rgb c = img.at(p[0], p[1]);
        if (c.b < 100 || c.r < 120 || c.g < 240)
            return false;
    }
    return true;
}

TEST(MaskedBlend, AnimationExchangesTheDepthsAndRunsToItsEndByItself)
{
    START(app, "masked_blend");
    Image start = app.settled();
    EXPECT_TRUE(demo::pictureHolds(start, sphereInFront(start), "sphere not in front at start"));
    app.key('a');
    Image end = app.waitPicture(cubeInFront, "the cube in front");
    EXPECT_TRUE(demo::pictureHolds(end, cubeInFront(end), "cube not in front after the run"));
    EXPECT_TRUE(demo::colourAt(end, kSphereOnly[0], kSphereOnly[1],
                               start.at(kSphereOnly[0], kSphereOnly[1])));
    EXPECT_TRUE(demo::colourAt(end, kCubeOnly[0], kCubeOnly[1],
                               start.at(kCubeOnly[0], kCubeOnly[1])));
    // It has stopped by itself: the program waits for input with nothing left to draw (from
    // frame 22 on the frames look alike, so the picture alone cannot tell), and the picture stays.
    EXPECT_TRUE(app.idle());
    EXPECT_TRUE(demo::samePicture(app.settled(), end, demo::kExact));

    app.key('r');   // still: back to the start positions, and still again
    Image reset = app.waitChange(end);
    EXPECT_TRUE(demo::samePicture(reset, start));
    app.key('A');
    EXPECT_TRUE(demo::samePicture(app.waitPicture(cubeInFront, "the cube in front"), end));
    app.key('R');
    EXPECT_TRUE(demo::samePicture(app.waitPicture(sphereInFront, "the sphere in front"), start));
    demo::expectCleanEscape(app);
}

// The sphere's depth per frame, from a trace: one run is 40 frames of 0.4 steps in single
// precision, and the idle call that ends it draws nothing more.
TEST(MaskedBlend, ARunIsFortyFramesOfSteps)
{
    std::vector<demo::Call> calls = demo::traceRun("masked_blend", [](App &app) {
        app.key('a');
        app.waitPicture(cubeInFront, "the cube in front");
        // The run has ended when the program waits for input again: the last 19 frames look
        // like this one, so the picture cannot tell.
        EXPECT_TRUE(app.idle());
    });
    std::vector<double> z;
    for (const demo::Call &c : calls)
        if (c.name == "glTranslatef" && c.has("x") && fabs(c.arg("x") + 0.15) < 1e-6)
            z.push_back(c.arg("z"));
    std::vector<double> run;
    for (double v : z)
        if (v != 8.0)
            run.push_back(v);
    ASSERT_EQ(run.size(), 40u);
    float want = 8.0f;
    for (int i = 0; i < 40; i++) {
        want = (float)(want - 0.4);
        EXPECT_NEAR(run[i], want, 1e-6) << "step " << i + 1;
    }
    EXPECT_NEAR(run[39], -8.0000019, 1e-7);
}

// The sphere's depths per frame in a trace, without the start depth 8.
std::vector<double> sphereDepths(const std::vector<demo::Call> &calls)
{
    std::vector<double> z;
    for (const demo::Call &c : calls)
        if (c.name == "glTranslatef" && c.has("x") && fabs(c.arg("x") + 0.15) < 1e-6 && c.arg("z") != 8.0)
            z.push_back(c.arg("z"));
    return z;
}

// A second a, once the cube is in front, runs the animation again from the start, through the
// same steps to the same picture. Under the orthographic view the frames after the crossing all
// look alike, so the picture cannot tell whether the first run had ended: a run is read from the
// trace as the frames from a start at 7.6, each of which must be the step of its place, and the
// second must have taken the sphere behind the cube.
TEST(MaskedBlend, ASecondRunStartsAgainAndTakesTheSameSteps)
{
    Image end, again;
    std::vector<demo::Call> calls = demo::traceRun("masked_blend", [&](App &app) {
        app.key('a');
        end = app.waitPicture(cubeInFront, "the cube in front");
        // The second run: where it starts and each step it takes are read from the trace below,
        // since a capture may fall before or after the few frames that show the sphere in front.
        app.key('a');
        ASSERT_TRUE(app.idle()) << "the second run did not end";
        again = app.settled();
    });
    EXPECT_TRUE(demo::samePicture(again, end, demo::kExact));
    std::vector<std::vector<double>> runs;
    for (double z : sphereDepths(calls)) {
        if (fabs(z - 7.6) < 1e-6)
            runs.emplace_back();
        ASSERT_FALSE(runs.empty()) << "a frame at depth " << z << " before any run";
        runs.back().push_back(z);
    }
    ASSERT_EQ(runs.size(), 2u) << "runs, each starting at 7.6";
    for (size_t r = 0; r < runs.size(); r++) {
        EXPECT_LE(runs[r].size(), 40u) << "run " << r + 1;
        float want = 8.0f;
        for (size_t i = 0; i < runs[r].size(); i++) {
            want = (float)(want - 0.4);
            EXPECT_NEAR(runs[r][i], want, 1e-6) << "run " << r + 1 << ", step " << i + 1;
        }
    }
    EXPECT_LT(runs[1].back(), 0.0) << "the second run stopped before the sphere passed behind the cube";
}

TEST(MaskedBlend, ResetDuringARunRestartsItAndItStillEnds)
{
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // the keys come during the run
    START(app, "masked_blend");
    Image start = app.settled();
    app.key('a');
    app.key('r');   // the idle callback stays, so the run goes on from the start
    app.key('a');
    app.key('a');
    Image end = app.waitPicture(cubeInFront, "the cube in front");
    EXPECT_TRUE(demo::pictureHolds(end, cubeInFront(end), "the run did not reach its end"));
}

TEST(MaskedBlend, KeepsItsTitleAndEscEndsARun)
{
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // Esc comes during the run
    START(app, "masked_blend", demo::Options{.argv0 = "any name"});  // the title stays fixed
    app.key('a');
    demo::expectCleanEscape(app);   // at once, mid-run
    EXPECT_EQ(app.output(), "");
}

// ---- smooth_cube: the unit cube at distance 8 under a 30-degree vertical field of view.

// Where a cube vertex lands in a w x h window (top-left origin), following the fixed view.
void cornerPixel(double x, double y, double z, int w, int h, double *px, double *py)
{
    double a = 60 * M_PI / 180, b = 30 * M_PI / 180;
    double x1 = x * cos(a) + z * sin(a), z1 = -x * sin(a) + z * cos(a);   // 60 about y
    double y2 = y * cos(b) - z1 * sin(b), z2 = y * sin(b) + z1 * cos(b);  // 30 about x
    double f = 1 / tan(15 * M_PI / 180), depth = 8 - z2;
    *px = (1 + f * (double)h / w * x1 / depth) * w / 2;
    *py = (1 - f * y2 / depth) * h / 2;
}

// The colour a little inside the cube from vertex n, which has red = bit 0, green = bit 1,
// blue = bit 2 of n. Its position does not follow the bits: vertex 2 takes x1, vertex 3 x0.
::testing::AssertionResult cornerColour(const Image &img, int n)
{
    const int high_x[8] = {0, 1, 1, 0, 0, 1, 1, 0}, high_y[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    double vx, vy, cx, cy;
    cornerPixel(high_x[n] - 0.5, high_y[n] - 0.5, n >= 4 ? 0.5 : -0.5, img.width, img.height,
                &vx, &vy);
    cornerPixel(0, 0, 0, img.width, img.height, &cx, &cy);
    int x = (int)lround(vx + (cx - vx) * 0.07), y = (int)lround(vy + (cy - vy) * 0.07);
    // 7% of the way in, the smooth shading has mixed in up to 45 levels of the other corners.
    return demo::colourAt(img, x, y, rgb(n & 1, n >> 1 & 1, n >> 2 & 1), 45);
}

TEST(SmoothCube, DepthTestedModeShowsTheNearFacesWithTheirCornerColours)
{
    START(app, "smooth_cube");
    Image blended = app.settled();
    app.key('t');
    Image tested = app.waitChange(blended);
    for (int n : {0, 2, 3, 4, 5, 6, 7})   // all but vertex 1, on the far side
        EXPECT_TRUE(cornerColour(tested, n)) << "vertex " << n;
    app.key('T');
    EXPECT_TRUE(demo::samePicture(app.waitChange(tested), blended));
}

// Where a pixel of the depth-tested picture lies: on the background, inside the cube, or on its
// outline, by its 3 x 3 neighbourhood (all black, none black, or both).
enum class Around { Background, Inside, Outline };
Around around(const Image &img, int x, int y)
{
    int black = 0, n = 0;
    for (int j = std::max(0, y - 1); j <= std::min(img.height - 1, y + 1); j++)
        for (int i = std::max(0, x - 1); i <= std::min(img.width - 1, x + 1); i++, n++)
            black += img.at(i, j) == Rgb{0, 0, 0};
    return black == n ? Around::Background : black == 0 ? Around::Inside : Around::Outline;
}

// The start mode adds the far face onto the near ones without a depth test. GL lets polygon
// smoothing cover a pixel on an edge partly (llvmpipe ignores it and covers whole pixels), so
// the checks hold for either: the background stays black, no pixel inside the outline is darker
// than with the depth test, a pixel on the outline lies between black and the brightest of its
// neighbours, and the far face brightens a good part of the cube.
TEST(SmoothCube, StartModeAddsTheFarFaceOntoTheNearOnes)
{
    START(app, "smooth_cube");
    Image blended = app.settled();
    app.key('T');
    Image tested = app.waitChange(blended);
    int darker = 0, brighter = 0, lit = 0, beyond = 0;
    for (int y = 0; y < blended.height; y++)
        for (int x = 0; x < blended.width; x++) {
            Rgb a = blended.at(x, y), b = tested.at(x, y);
            switch (around(tested, x, y)) {
            case Around::Background:
                lit += a != Rgb{0, 0, 0};
                break;
            case Around::Inside:
                darker += a.r < b.r - demo::kTolerance || a.g < b.g - demo::kTolerance || a.b < b.b - demo::kTolerance;
                brighter += a.r > b.r + 30 || a.g > b.g + 30 || a.b > b.b + 30;
                break;
            case Around::Outline: {
                Rgb top{0, 0, 0};
                for (int j = std::max(0, y - 1); j <= std::min(blended.height - 1, y + 1); j++)
                    for (int i = std::max(0, x - 1); i <= std::min(blended.width - 1, x + 1); i++) {
                        if (i == x && j == y)
                            continue;
                        Rgb n = blended.at(i, j);
                        top = Rgb{std::max(top.r, n.r), std::max(top.g, n.g), std::max(top.b, n.b)};
                    }
                beyond += a.r > top.r + demo::kTolerance || a.g > top.g + demo::kTolerance || a.b > top.b + demo::kTolerance;
                break;
            }
            }
        }
    EXPECT_TRUE(demo::pictureHolds(blended, lit == 0, std::to_string(lit) + " background pixels lit"));
    EXPECT_TRUE(demo::pictureHolds(blended, darker == 0, std::to_string(darker) +
                                   " pixels inside the cube darker than with the depth test"));
    EXPECT_TRUE(demo::pictureHolds(blended, beyond == 0, std::to_string(beyond) +
                                   " outline pixels brighter than all their neighbours"));
    EXPECT_TRUE(demo::pictureHolds(blended, brighter > 300, "only " + std::to_string(brighter) +
                                   " pixels gained from the far face"));
}

// ---- blend_order: the unit square fills the shorter side, anchored at the lower left.

const Rgb kYellow = rgb(0.75, 0.75, 0), kCyan = rgb(0, 0.75, 0.75);

TEST(BlendOrder, OverlapColourDependsOnTheDrawingOrder)
{
    START(app, "blend_order");
    Image start = app.settled();
    // Two blend steps, each rounding to 8 bits: 2 levels at most.
    EXPECT_TRUE(demo::colourAt(start, 100, 100, rgb(0.1875, 0.9375, 0.75), 2));
    EXPECT_TRUE(demo::colourAt(start, 40, 100, kYellow, 2));
    EXPECT_TRUE(demo::colourAt(start, 160, 100, kCyan, 2));
    EXPECT_TRUE(demo::colourAt(start, 100, 10, rgb(0, 0, 0), demo::kExact));
    app.key('t');
    Image swapped = app.waitChange(start);
    EXPECT_TRUE(demo::colourAt(swapped, 100, 100, rgb(0.75, 0.9375, 0.1875), 2));
    EXPECT_TRUE(demo::colourAt(swapped, 40, 100, kYellow, 2));
    EXPECT_TRUE(demo::colourAt(swapped, 160, 100, kCyan, 2));
    app.key('T');
    EXPECT_TRUE(demo::samePicture(app.waitChange(swapped), start, demo::kExact));
    demo::expectCleanEscape(app);
}

} // namespace
