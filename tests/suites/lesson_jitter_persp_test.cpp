// docs/lessons/jitter_persp.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/gallery.h"
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there).
namespace persp {
#include "../../accum/jitter_persp.cpp"
}

#include "lesson_selection_accum.h"
#include "lesson_jitter.h"

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;
using demo::Rgb;
using demo::num;

namespace {

void perspPass(int j);

double srgbEncode(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

double srgbDecode(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// jitter_persp's own start in the test's window: its init, under the identity as in the
// program (init places the light), and its reshape at the start size.
void startJitterPersp()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    persp::reshape(250, 250);
}

void perspPass(int j)
{
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
    displayObjects(-5.0);
}

void perspDisplay() { persp::display(); }

// ---- The maths

// Of the eight offsets only entry 0 lies farther than half a pixel from the centre.
TEST(JitterMends, OnlyEntryZeroLiesFartherThanHalfAPixel)
{
    std::vector<int> far;
    for (int j = 0; j < JITTER_PASSES; j++)
        if (std::hypot(j8[j][0], j8[j][1]) > 0.5)
            far.push_back(j);
    EXPECT_EQ(far, std::vector<int>{0});
    EXPECT_LESSON_SAYS("jitter_persp", "As distances one lies farther than half a pixel: entry " + std::to_string(far.at(0)) + " is");
}

// The frustum of jitter_persp's first pass as the program hands it to glFrustum, from a trace,
// in the 250 x 250 start window and in a 500 x 250 one.
TEST(JitterPerspLesson, EachPassShiftsTheFrustumByTheOffsetInNearPlaneUnits)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_persp", [](App &app) { app.resize(500, 250); });
    std::vector<std::pair<int, Call>> first;   // the viewport width, the first frustum after it
    std::vector<Call> startFrusta, accums;      // the frusta in the start window, the glAccum calls
    int width = 0, height = 0;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            width = (int)c.arg("width"), height = (int)c.arg("height");
        else if (c.name == "glFrustum" && (first.empty() || first.back().first != width))
            first.push_back({width, c});
        if (c.name == "glFrustum" && width == 250 && height == 250)
            startFrusta.push_back(c);
        if (c.name == "glAccum")
            accums.push_back(c);
    }
    // The start window's first redraw: pass k's frustum is moved by entry k.
    ASSERT_GE(startFrusta.size(), (size_t)JITTER_PASSES);
    for (int k = 0; k < JITTER_PASSES; k++) {
        const Call &f = startFrusta[k];
        double half = (f.arg("right") - f.arg("left")) / 2, halfY = (f.arg("top") - f.arg("bottom")) / 2;
        EXPECT_NEAR((f.arg("right") + f.arg("left")) / 2, -(j8[k][0] * 2 * half / 250), 1e-9) << "pass " << k;
        EXPECT_NEAR((f.arg("top") + f.arg("bottom")) / 2, -(j8[k][1] * 2 * halfY / 250), 1e-9) << "pass " << k;
    }
    EXPECT_LESSON_SAYS("jitter_persp", "entries 0 to " + std::to_string(JITTER_PASSES - 1) + ", in pixels; pass k uses entry k");
    {
        const Call &f = startFrusta[0];
        const double nearZ = f.arg("zNear"), halfY = (f.arg("top") - f.arg("bottom")) / 2;
        const double fov = std::round(2 * std::atan(halfY / nearZ) * 180 / M_PI * 1e4) / 1e4;
        EXPECT_LESSON_SAYS("jitter_persp", "vertical field of view of " + num(fov, 6) + " degrees: at the near plane, " + num(nearZ, 6) +
                                               " unit from the eye, it spans y (and, in the square " + std::to_string(250) + " x " +
                                               std::to_string(250) + " window, x) from " + fixed(-halfY, 7) + " to " + fixed(halfY, 7) +
                                               " (tan " + num(fov / 2, 6) + " degrees)");
    }
    // Where the window has an accumulation buffer: each pass added at 1 / 8 of itself, then the
    // return at weight 1.
    GLint accumBits = 0;
    ensureWindow();
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
    if (accumBits > 0) {
        ASSERT_GE(accums.size(), (size_t)JITTER_PASSES + 1);
        for (int k = 0; k < JITTER_PASSES; k++)
            EXPECT_NE(accums[k].text.find("GL_ACCUM,"), std::string::npos) << accums[k].text;
        EXPECT_NE(accums[JITTER_PASSES].text.find("GL_RETURN"), std::string::npos) << accums[JITTER_PASSES].text;
        EXPECT_EQ(accums[JITTER_PASSES].arg("value"), 1.0);
        EXPECT_LESSON_SAYS("jitter_persp", "added with weight 1/" + num(1 / accums[0].arg("value"), 6) + "; the return writes the sum");
    } else {
        EXPECT_TRUE(accums.empty()) << "glAccum without an accumulation buffer";
    }
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.front().first, 250);
    EXPECT_EQ(first.back().first, 500);
    for (const auto &[w, f] : first) {
        SCOPED_TRACE(w);
        double half = (f.arg("right") - f.arg("left")) / 2;
        double dx = (f.arg("right") + f.arg("left")) / 2, dy = (f.arg("top") + f.arg("bottom")) / 2;
        EXPECT_NEAR(half, 0.4663077 * w / 250, 1e-7);
        EXPECT_NEAR(dx, 0.0012490256, 1e-10);
        EXPECT_NEAR(dy, -0.0016239854, 1e-10);
        EXPECT_NEAR(dx, -(j8[0][0] * 2 * half / w), 1e-12);
    }
    EXPECT_NEAR(std::tan(25 * M_PI / 180), 0.4663077, 1e-7);
    EXPECT_NEAR(2 * std::tan(25 * M_PI / 180) / 250, 0.0037304613, 1e-10);
    EXPECT_EQ(fixed(j8[0][0], 6), "-0.334818");
    EXPECT_EQ(fixed(j8[0][1], 6), "0.435331");
    EXPECT_LESSON_SAYS("jitter_persp", "from -0.4663077 to 0.4663077 (tan 25 degrees)");
    EXPECT_LESSON_SAYS("jitter_persp", "0.9326153 / 250 = 0.0037304613 units");
    EXPECT_LESSON_SAYS("jitter_persp", "Entry 0 of the table is (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_persp", "dx = +0.0012490256 and dy = -0.0016239854");
    EXPECT_LESSON_SAYS("jitter_persp", "in a 500 x 250 window the shifts are the same");
    EXPECT_EQ(fixed(j8[0][1], 2), "0.44");
    EXPECT_LESSON_SAYS("jitter_persp", "the image moves a third of a pixel left and 0.44 of a pixel up");
    double sx = 0, sy = 0, largest = 0;
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        largest = std::max({largest, (double)std::fabs(j8[j][0]), (double)std::fabs(j8[j][1])});
    }
    EXPECT_LT(largest, 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_persp", "lie within half a pixel of the centre along each axis, and add up to zero (to five decimals)");
    // As distances some lie farther: entry 0 is the farthest.
    double farthest = 0;
    int at = -1;
    for (int j = 0; j < JITTER_PASSES; j++)
        if (std::hypot(j8[j][0], j8[j][1]) > farthest)
            farthest = std::hypot(j8[j][0], j8[j][1]), at = j;
    EXPECT_EQ(at, 0);
    EXPECT_GT(farthest, 0.5);
    EXPECT_LESSON_SAYS("jitter_persp", "entry 0 is " + fixed(farthest, 3) + " pixels from the centre");
    EXPECT_EQ(fixed(j8[0][0], 2), "-0.33");
    EXPECT_LESSON_SAYS("jitter_persp", "pass 0 alone, shifted by (" + fixed(j8[0][0], 2) + ", +" + fixed(j8[0][1], 2) + ") of a pixel");
}

// jitter_persp's diagram of the offsets: the eight glFrustum calls of a real redraw, read from
// its trace, give back the table's offsets in pixels: each pass's frustum is the unshifted
// one (fovy 50, aspect 1, near 1) moved by its entry's share of a pixel of the near plane.
TEST(JitterPerspRules, TheTracedFrustaGiveBackTheTablesOffsets)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.env = {"DEMO_ACCUM=memory"};
    std::vector<Call> frusta = demo::callsNamed(demo::traceRun("jitter_persp", [](App &app) { app.settled(); }, o), "glFrustum");
    ASSERT_GE(frusta.size(), (size_t)JITTER_PASSES);
    const double top = std::tan(25.0 * M_PI / 180), width = 2 * top;
    for (int j = 0; j < JITTER_PASSES; j++) {
        const Call &f = frusta[j];
        const double dx = -(f.arg("left") + top) * 250 / width, dy = -(f.arg("bottom") + top) * 250 / width;
        EXPECT_NEAR(dx, j8[j][0], 1e-4) << "pass " << j;
        EXPECT_NEAR(dy, j8[j][1], 1e-4) << "pass " << j;
        EXPECT_NEAR(f.arg("right") - f.arg("left"), width, 1e-6) << "the same size, only moved";
    }
    EXPECT_LESSON_SAYS("jitter_persp", "The diagram's offsets were worked back from the bounds given to the eight `glFrustum` calls of a "
                                       "real redraw, read from a trace (a log of every GL call the program made, recorded with "
                                       "apitrace), not copied from the table, and they agree with it: each pass's picture moves by its "
                                       "entry.");
}

// The depth-of-field experiment: an eye offset of half an entry with focus 5 keeps the plane 5
// units away in place and moves a point 4 units away by that many pixels.
TEST(JitterPerspLesson, EyeOffsetKeepsTheFocusPlaneAndMovesNearerPoints)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    glViewport(0, 0, 250, 250);
    const int e = 2;   // the entry with the largest horizontal offset
    // The focus, the last argument the experiment's patch passes to accPerspective.
    const std::string patch = demo::readFile(demo::sourceDir() + "/experiments/jitter_persp/depth-of-field.patch");
    size_t plus = patch.find("\n+", patch.find("\n+++") + 4);
    ASSERT_NE(plus, std::string::npos);
    std::string added = patch.substr(plus + 2, patch.find('\n', plus + 2) - plus - 2);
    const double focus = std::stod(added.substr(added.rfind(',') + 1));
    const double nearer = 4.0;   // a point nearer than the focus, in scene units from the eye
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, focus);
    double focus0 = windowX(0.3, -focus), near0 = windowX(0.3, -nearer);
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.5 * j8[e][0], 0.5 * j8[e][1], focus);
    double focus1 = windowX(0.3, -focus), near1 = windowX(0.3, -nearer);
    const double kPixelRounding = 1e-4;   // the matrices are held in single precision
    EXPECT_NEAR(focus1 - focus0, 0.0, kPixelRounding);
    double pixel = 2 * std::tan(25 * M_PI / 180) / 250;
    double expected = 0.5 * j8[e][0] * (1.0 / focus - 1.0 / nearer) / pixel;
    EXPECT_NEAR(near1 - near0, expected, kPixelRounding);
    EXPECT_EQ(fixed(std::fabs(near1 - near0), 1), "3.1");
    EXPECT_EQ(fixed(j8[e][0], 6), "0.459462");
    EXPECT_LESSON_SAYS("jitter_persp", "for entry 2, 0.5 x " + fixed(j8[e][0], 6) + " = " + fixed(0.5 * j8[e][0], 2) +
                                           " scene units across");
    EXPECT_LESSON_SAYS("jitter_persp", "a point 4 units away moves by 3.1 pixels");
    EXPECT_LESSON_SAYS("jitter_persp", "with focus " + num(focus, 6) + ": the plane " + num(focus, 6) + " units away stays in place, and a point " +
                                           num(nearer, 6) + " units away moves by " + fixed(std::fabs(near1 - near0), 1) + " pixels");
    EXPECT_LESSON_SAYS("jitter_persp", "the plane " + num(focus, 6) + " units away stays sharp");
    EXPECT_CAPTION_SAYS(experimentCaption("jitter_persp", "depth-of-field"), "the eye jittered around a focus " + num(focus, 6) + " units away");
}

INSTANTIATE_TEST_SUITE_P(Experiments, JitterTry, ::testing::Values(
    TryCase{"jitter_persp", "one-pass", ""},
    TryCase{"jitter_persp", "depth-of-field", "on Debian {debian} depth-of-field differs from its picture here in "}),
    [](const ::testing::TestParamInfo<TryCase> &i) {
        std::string n = std::string(i.param.program) + "_" + i.param.experiment;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// ---- The key calls

// The sums in memory: the return clamps the sum to 0..1, so a sum of twice white returns white
// and a negative one black.
TEST(JitterPerspLesson, TheReturnOfTheSumsInMemoryClampsToZeroToOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    glViewport(0, 0, 250, 250);
    setenv("DEMO_ACCUM", "memory", 1);
    auto returned = [](GLfloat weight) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accumClear();
        accum(GL_ACCUM, weight);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);   // the return must write over this
        accum(GL_RETURN, 1.0f);
        return readFront()[3 * (125 * 250 + 125)];
    };
    const int high = returned(2.0f), low = returned(-1.0f), half = returned(0.5f);
    unsetenv("DEMO_ACCUM");
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(high, topLevel());
    EXPECT_EQ(low, 0);
    EXPECT_NEAR(half, topLevel() / 2.0, 1.0) << "a sum inside the range is returned as it is";
    EXPECT_LESSON_SAYS("jitter_persp", "The return clamps the sum to " + num(low / (double)topLevel(), 6) + ".." +
                                           num(high / (double)topLevel(), 6) + " and draws it over the viewport with `glDrawPixels`");
}

// With its sums in memory the program reads the window back after each pass and draws the
// return once: eight glReadPixels and one glDrawPixels a redraw, in its trace.
TEST(JitterPerspRules, TheSumsInMemoryReadEachPassAndDrawTheReturnOnce)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.env = {"DEMO_ACCUM=memory"};
    std::vector<demo::Call> calls = demo::traceRun("jitter_persp", [](demo::App &app) { app.settled(); }, o);
    const size_t reads = demo::callsNamed(calls, "glReadPixels").size(), draws = demo::callsNamed(calls, "glDrawPixels").size();
    ASSERT_GE(draws, 1u);
    EXPECT_EQ(reads, 8 * draws) << "one read a pass, one return a redraw";
    EXPECT_TRUE(demo::callsNamed(calls, "glAccum").empty()) << "no accumulation buffer used";
    EXPECT_LESSON_SAYS("jitter_persp", "There the program keeps the sums in memory: `glReadPixels` after each pass, the sum in floats, "
                                       "and one `glDrawPixels` for the return (see [accum/accum_buffer.cpp](../../accum/accum_buffer.cpp)).");
}

// ---- Pictures

INSTANTIATE_TEST_SUITE_P(Programs, JitterLesson, ::testing::Values(
    JitterCase{"jitter_persp", startJitterPersp, perspPass, perspDisplay,
               {" the window has a real accumulation buffer and `./demos run` uses it"}, {}}),
    [](const ::testing::TestParamInfo<JitterCase> &i) { return std::string(i.param.program); });

// One pass against eight: the antialiased picture has several times the colours.
TEST(JitterPerspLesson, OnePassHasFarFewerColoursThanEight)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    auto distinct = [](const std::vector<unsigned char> &px) {
        std::vector<bool> seen(1 << 24);
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3) {
            int c = px[i] << 16 | px[i + 1] << 8 | px[i + 2];
            n += seen[c] ? 0 : 1;
            seen[c] = true;
        }
        return n;
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    perspPass(0);   // pass 0 alone, as the one-pass experiment draws it
    int one = distinct(readFront());
    setenv("DEMO_ACCUM", "memory", 1);   // the picture of the lesson and the gallery
    persp::display();
    unsetenv("DEMO_ACCUM");
    int eight = distinct(readFront());
    const char *const times[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    ASSERT_GT(one, 0);
    int ratio = eight / one;
    ASSERT_TRUE(ratio >= 3 && ratio <= 9) << "one pass " << one << ", eight " << eight;
    EXPECT_GT(eight, ratio * one) << "more than that many times, not exactly";
    EXPECT_LESSON_SAYS("jitter_persp", std::string("more than ") + times[ratio] + " times as many different colours as one pass");
    EXPECT_LESSON_SAYS("jitter_persp", "the mean of the eight shows " + withCommas(eight) + " different colours, pass 0 alone " +
                                           withCommas(one));
    // Debian 12's accumulation buffer, which the commands give there without --accum memory.
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits > 0 && std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") != std::string::npos) {
        persp::display();
        int buffer = distinct(readFront());
        EXPECT_NE(buffer, eight);
        EXPECT_LESSON_SAYS("jitter_persp", "On Debian " + debianRelease() + ", its accumulation buffer shows " + withCommas(buffer) +
                                               " colours instead");
    }
}

// The program's picture with the sums in memory and with the GL's accumulation buffer, from
// fresh runs; each the gallery's committed picture.
struct TwoReturns {
    demo::Image memory, buffer;
};

TwoReturns twoReturns(const std::string &name)
{
    std::string problem;
    const demo::Program &p = demo::program(name);
    TwoReturns r;
    r.memory = demo::firstPicture(p, demo::Options{.env = {"DEMO_ACCUM=memory"}}, &problem);
    r.buffer = demo::firstPicture(p, demo::Options{}, &problem);
    EXPECT_EQ(problem, "");
    return r;
}

// Where the buffer's picture is darker than the sums in memory: the pixels of the part
// (x, y, w, h) darker in some channel, and by how many levels at most.
struct Darker {
    int pixels = 0, most = 0;
};

Darker darkerIn(const demo::Image &buffer, const demo::Image &memory, int x0, int y0, int w, int h)
{
    Darker d;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            demo::Rgb b = buffer.at(x, y), m = memory.at(x, y);
            int by = std::max({m.r - b.r, m.g - b.g, m.b - b.b});
            d.pixels += by > 0;
            d.most = std::max(d.most, by);
        }
    return d;
}

// jitter_persp's two returns on Mesa 22.3: in the diagram's crop of the sphere's edge the
// buffer's picture is nowhere darker; over the whole picture a few pixels are, by one level.
TEST(JitterMends, TheBuffersPictureIsDarkerNowhereInTheCropAndByALevelElsewhere)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW("jitter_persp");
    if (std::string why = notTheMeasuredGL(); !why.empty())   // where the program's window has the buffer
        GTEST_SKIP() << "the buffer's figures are those of llvmpipe of Mesa 22.3's accumulation buffer: " << why;
    TwoReturns r = twoReturns("jitter_persp");
    ASSERT_FALSE(r.memory.empty() || r.buffer.empty());
    // The pictures the lesson and its diagram show.
    demo::Image start, buffer;
    const std::string gallery = demo::sourceDir() + "/docs/gallery/jitter_persp";
    ASSERT_TRUE(start.load(gallery + "-start.png"));
    ASSERT_TRUE(buffer.load(gallery + "-buffer.png"));
    EXPECT_EQ(r.memory.diff(start, 0), 0);
    EXPECT_EQ(r.buffer.diff(buffer, 0), 0);
    const int cropX = 199, cropY = 37, crop = 24;   // the diagram jitter_persp-buffer.svg's
    Darker inCrop = darkerIn(r.buffer, r.memory, cropX, cropY, crop, crop);
    Darker whole = darkerIn(r.buffer, r.memory, 0, 0, r.buffer.width, r.buffer.height);
    EXPECT_EQ(inCrop.pixels, 0);
    EXPECT_GT(whole.pixels, 0);
    EXPECT_EQ(whole.most, 1);
    EXPECT_LESSON_SAYS("jitter_persp", "in this crop the buffer's picture is nowhere darker than the sums in memory (over the whole "
                                       "picture, " + std::to_string(whole.pixels) + " pixels are darker by a "
                                       "[level](glossary.md#level) in some channel, and none by more)");
}

// ---- Experiments

// The one-pass experiment where the window has an accumulation buffer, traced: its single pass
// is added at weight 1 and returned at weight 1, which the buffer gives back unchanged (the
// experiments' pictures are compared in JitterTry).
TEST(JitterPerspLesson, TheOnePassVariantAddsItsPassAtWeightOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    demo::Options o;
    o.executable = demo::experimentPath("jitter_persp", "one-pass");
    std::vector<Call> calls = demo::traceRun("jitter_persp", [](App &) {}, o);
    std::vector<Call> accums = demo::callsNamed(calls, "glAccum"), frusta = demo::callsNamed(calls, "glFrustum");
    // The entry its one pass is moved by.
    ASSERT_FALSE(frusta.empty());
    const Call &f = frusta[0];
    int entry = -1;
    for (int k = 0; k < JITTER_PASSES; k++)
        if (std::fabs((f.arg("right") + f.arg("left")) / 2 + j8[k][0] * (f.arg("right") - f.arg("left")) / 250) < 1e-9)
            entry = k;
    EXPECT_EQ(entry, 0);
    if (bits == 0) {
        EXPECT_TRUE(accums.empty()) << "glAccum without an accumulation buffer";
        return;   // this GL keeps the sums in memory, and no buffer returns anything
    }
    ASSERT_GE(accums.size(), 2u);
    EXPECT_NE(accums[0].text.find("GL_ACCUM,"), std::string::npos) << accums[0].text;
    EXPECT_NE(accums[1].text.find("GL_RETURN"), std::string::npos) << accums[1].text << ": one pass, then the return";
    EXPECT_EQ(accums[0].arg("value"), 1.0);
    EXPECT_EQ(accums[1].arg("value"), 1.0);
    EXPECT_LESSON_SAYS("jitter_persp", "since that buffer returns a single pass at weight " + num(accums[0].arg("value"), 6) + " unchanged");
    EXPECT_CAPTION_SAYS(experimentCaption("jitter_persp", "one-pass"),
                        "pass " + std::to_string(entry) + " alone, with weight " + num(accums[0].arg("value"), 6) + ": the stairs are back");
}

// ---- Pitfalls: In one driver

// The returned picture against the true mean of its eight passes, each pass read back as the
// window shows it: the real accumulation buffer where the GL has one, and the sums in memory.
TEST(JitterPerspLesson, AccumulationReturnAgainstTheMeanOfTheEightPasses)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    std::vector<std::vector<unsigned char>> passes;
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
        displayObjects(-5.0);
        passes.push_back(readFront());
    }
    std::vector<double> mean(passes[0].size(), 0.0), linearMean(mean.size(), 0.0);
    for (const auto &p : passes)
        for (size_t i = 0; i < p.size(); i++) {
            mean[i] += p[i] / 8.0;
            linearMean[i] += srgbDecode(p[i] / 255.0) / 8.0;
        }
    // The largest difference from the mean, where it is, and the largest from the model that
    // decodes each pass from sRGB, sums in linear light and encodes the return.
    struct Worst { int levels = 0; size_t at = 0; int fromModel = 0; };
    auto compare = [&](const std::vector<unsigned char> &got) {
        Worst w;
        for (size_t i = 0; i < got.size(); i++) {
            int d = std::abs(got[i] - (int)std::lround(mean[i]));
            if (d > w.levels)
                w.levels = d, w.at = i / 3 * 3;
            int m = std::abs(got[i] - (int)std::lround(255 * srgbEncode(linearMean[i])));
            w.fromModel = std::max(w.fromModel, m);
        }
        return w;
    };

    setenv("DEMO_ACCUM", "memory", 1);
    persp::display();
    Worst memory = compare(readFront());
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(memory.levels, 1);
    EXPECT_LESSON_SAYS("jitter_persp", "The sums in memory match the mean within 1 level");

    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (version.find("Mesa 25.") != std::string::npos) {
        EXPECT_EQ(bits, 0) << version;
        EXPECT_LESSON_SAYS("jitter_persp", "On Mesa 25 the window gets no accumulation buffer at all");
    }
    if (bits == 0)
        return;   // the sums in memory are all this GL has, and they are checked above
    persp::display();
    std::vector<unsigned char> real = readFront();
    Worst buffer = compare(real);
    if (version.find("Mesa 22.3") != std::string::npos) {
        size_t p = buffer.at;
        int x = (int)(p / 3 % 250), y = 249 - (int)(p / 3 / 250);
        std::string got = demo::str(demo::Rgb{real[p], real[p + 1], real[p + 2]});
        std::string want = demo::str(demo::Rgb{(int)std::lround(mean[p]), (int)std::lround(mean[p + 1]),
                                         (int)std::lround(mean[p + 2])});
        EXPECT_LESSON_SAYS("jitter_persp", "On " + mesaRelease() + " it is the real accumulation buffer that is off by up to " +
                                               std::to_string(buffer.levels) + " levels");
        bool brighter = true;
        for (int k = 0; k < 3; k++)
            brighter = brighter && real[p + k] >= std::lround(mean[p + k]);
        EXPECT_TRUE(brighter) << "the worst pixel is brighter than the mean";
        EXPECT_LESSON_SAYS("jitter_persp", "why " + mesaRelease() + "'s accumulation buffer gives brighter edges");
        EXPECT_LESSON_SAYS("jitter_persp", "On Debian " + debianRelease() + " (" + mesaRelease() +
                                               ") the first uses the real accumulation buffer, and its edges are brighter");
        EXPECT_LESSON_SAYS("jitter_persp", "This is the picture `./demos run jitter_persp` gives on Debian " + debianRelease() + ";");
        EXPECT_LESSON_SAYS("jitter_persp", "To see the mean on " + mesaRelease() + ", keep the sums in memory");
        EXPECT_LESSON_SAYS("jitter_persp", "at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                               "), counted from the top left, it returns " + got + " where the mean of the eight passes is " + want);
        EXPECT_LE(buffer.fromModel, 1);
        EXPECT_LESSON_SAYS("jitter_persp", "Mesa treats the window's colours as [sRGB](glossary.md#srgb-and-linear-light)-encoded: it "
                                           "decodes each pass to linear light, sums there, and encodes the return; that model matches "
                                           "its return within 1 level over the whole picture");
        EXPECT_GT(buffer.levels, 20) << "Mesa 22.3's buffer was measured far off the mean";
    }
}

} // namespace
