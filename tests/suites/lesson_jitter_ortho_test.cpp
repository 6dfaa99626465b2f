// docs/lessons/jitter_ortho.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "../tools/gallery.h"
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there).
namespace ortho {
#include "../../accum/jitter_ortho.cpp"
}

#include "lesson_selection_accum.h"
#include "lesson_jitter.h"

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;
using demo::num;

namespace {

void orthoPass(int j)
{
    glPushMatrix();
    glTranslatef((GLfloat)(4.5 * (double)j8[j][0] / 250.0), (GLfloat)(4.5 * (double)j8[j][1] / 250.0), 0.0);
    displayObjects(0.0);
    glPopMatrix();
}

void startJitterOrtho()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    ortho::reshape(250, 250);
}

void orthoDisplay() { ortho::display(); }

// ---- The idea

// jitter_ortho's passes: under the orthographic view a translation by 4.5 / 250 units moves the
// whole picture one pixel, whatever the depth, so a glTranslatef of the table's offsets turned
// into units is the jitter; without the push and pop each pass's translation adds to the last.
TEST(JitterOrthoRules, AWholePixelTranslationShiftsThePictureAndThePopKeepsPassesApart)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterOrtho();
    auto draw = [](GLfloat dx) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glTranslatef(dx, 0, 0);
        displayObjects(0.0);
        glPopMatrix();
        return readFront();
    };
    const std::vector<unsigned char> still = draw(0), moved = draw((GLfloat)(4.5 / 250.0));
    int same = 0, lit = 0;
    for (int y = 0; y < 250; y++)
        for (int x = 1; x < 250; x++) {
            const unsigned char *a = &moved[3 * (y * 250 + x)], *b = &still[3 * (y * 250 + x - 1)];
            same += std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
            lit += b[0] || b[1] || b[2];
        }
    EXPECT_GT(lit, 5000);
    EXPECT_GE(same, 249 * 250 - 250) << "one pixel to the right, near and far alike (the lighting a level or two "
                                        "otherwise, the solids having moved under the light)";
    // The passes without their push and pop: the translations add up.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double running = 0;
    for (int j = 0; j < JITTER_PASSES; j++) {
        glTranslatef((GLfloat)(4.5 * (double)j8[j][0] / 250.0), (GLfloat)(4.5 * (double)j8[j][1] / 250.0), 0.0);
        running += 4.5 * (double)j8[j][0] / 250.0;
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(m[12], running, 1e-6) << "after pass " << j;
    }
    glLoadIdentity();
    EXPECT_LESSON_SAYS("jitter_ortho", "So the jitter can be a plain `glTranslatef` on the modelview matrix, if the table's offsets in "
                                       "pixels are turned into scene units first.");
    EXPECT_LESSON_SAYS("jitter_ortho", "Without the `glPushMatrix`/`glPopMatrix` pair the translations add up from pass to pass (the "
                                       "no-push-pop experiment).");
}

// ---- The maths

// jitter_ortho's projection and first translation as it hands them to GL, from a trace, in the
// start window and in a 500 x 250 one; and how far that moves the image in pixels.
TEST(JitterOrthoLesson, TranslationIsTheOffsetInSceneUnitsExactAlongTheShorterSide)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_ortho", [](App &app) { app.resize(500, 250); });
    struct Seen { double width = 0, height = 0, tx = NAN, ty = NAN, left = 0, right = 0; int pixels[2] = {0, 0}; };
    std::vector<Seen> sizes;
    bool pending = false;
    int viewport[2] = {0, 0};
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            viewport[0] = (int)c.arg("width"), viewport[1] = (int)c.arg("height");
        if (c.name == "glOrtho") {
            sizes.push_back({c.arg("right") - c.arg("left"), c.arg("top") - c.arg("bottom")});
            sizes.back().left = c.arg("left"), sizes.back().right = c.arg("right");
            sizes.back().pixels[0] = viewport[0], sizes.back().pixels[1] = viewport[1];
        }
        else if (c.name == "glClear")
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        else if (pending && c.name == "glTranslatef" && !sizes.empty() && std::isnan(sizes.back().tx)) {
            sizes.back().tx = c.arg("x");
            sizes.back().ty = c.arg("y");
            pending = false;
        }
    }
    ASSERT_GE(sizes.size(), 2u);
    const Seen &start = sizes.front(), &wide = sizes.back();
    EXPECT_NEAR(start.width, 4.5, 1e-12);
    EXPECT_NEAR(start.tx, -0.0060267239, 5e-10);
    EXPECT_NEAR(start.ty, 0.0078359582, 5e-10);
    EXPECT_NEAR(start.tx / (start.width / 250), j8[0][0], 1e-6);   // the table's fraction
    EXPECT_NEAR(wide.width, 9.0, 1e-12);
    EXPECT_NEAR(wide.height, 4.5, 1e-12);
    EXPECT_NEAR(wide.tx, -0.0030133619, 5e-10);
    EXPECT_EQ(fixed(start.tx, 7), "-0.0060267");
    EXPECT_EQ(fixed(start.ty, 7), "0.0078360");
    EXPECT_EQ(fixed(wide.tx, 7), "-0.0030134");
    EXPECT_EQ(fixed(j8[0][0] / 2, 6), "-0.167409");
    EXPECT_NEAR(wide.tx / (wide.width / 500), j8[0][0] / 2, 1e-6);   // half of it
    EXPECT_NEAR(wide.ty / (wide.height / 250), j8[0][1], 1e-6);      // all of it
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 / 250 = 0.018 units");
    EXPECT_LESSON_SAYS("jitter_ortho", "(-0.0060267, 0.0078360)");
    EXPECT_LESSON_SAYS("jitter_ortho", "9 units across 500 pixels, still 0.018 units a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 x -0.334818 / 500 = -0.0030134 units, which is -0.167409 of a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "half the table's -0.334818");
    EXPECT_LESSON_SAYS("jitter_ortho", "250 / 500");
    EXPECT_LESSON_SAYS("jitter_ortho", "entry 0, (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_ortho", "In a 500 x 250 window the view volume is x -4.5..4.5");
    // The start window and its square view; the factor, worked back from the wide window's
    // shift across, is the shorter side's extent.
    EXPECT_EQ(start.width, start.height);
    const double factor = wide.tx * wide.pixels[0] / j8[0][0];
    EXPECT_NEAR(factor, wide.height, 1e-5);
    const std::string f = num(std::round(factor * 1e5) / 1e5, 6);
    EXPECT_LESSON_SAYS("jitter_ortho", "`reshape` fits the square " + num(start.left, 6) + ".." + num(start.right, 6) +
                                           " into the window: the shorter side spans exactly " + num(start.width, 6) +
                                           " units, the longer side gets the extra room. In the " + std::to_string(start.pixels[0]) +
                                           " x " + std::to_string(start.pixels[1]) + " start window one pixel is " + num(start.width, 6) +
                                           " / " + std::to_string(start.pixels[0]) + " = " + num(start.width / start.pixels[0], 6) + " units");
    EXPECT_LESSON_SAYS("jitter_ortho", "But the factor stays " + f + ", so the shift across is " + f + " x " + fixed(j8[0][0], 6) +
                                           " / " + std::to_string(wide.pixels[0]) + " = " + fixed(wide.tx, 7) + " units");
    EXPECT_LESSON_SAYS("jitter_ortho", "The factor " + f + " is the extent of the shorter side");
    EXPECT_LESSON_SAYS("jitter_ortho", "A fixed " + f + " is right only along the window's shorter side");
}

// ---- Pictures

INSTANTIATE_TEST_SUITE_P(Programs, JitterLesson, ::testing::Values(
    JitterCase{"jitter_ortho", startJitterOrtho, orthoPass, orthoDisplay,
               {" `./demos run` uses the real accumulation buffer"},
               {" the real buffer returns edges brighter than the plain mean"}}),
    [](const ::testing::TestParamInfo<JitterCase> &i) { return std::string(i.param.program); });

// In a 500 x 250 window only the shift across is halved: the centre of the wide picture differs
// from the start picture at edges, its steps across sharpen more than its steps up, and a
// horizontal edge, which the shift across slides along itself, is smoothed as before.
TEST(JitterOrthoLesson, TheWideWindowHalvesTheShiftAcrossSoSteepEdgesAreSmoothedLess)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::string gallery = demo::sourceDir() + "/docs/gallery/jitter_ortho-";
    demo::Image start, wide;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    ASSERT_TRUE(wide.load(gallery + "wide.png"));
    ASSERT_EQ(wide.width, 2 * start.width);
    ASSERT_EQ(wide.height, start.height);
    const int side = (wide.width - start.width) / 2;
    EXPECT_EQ(wide.crop(0, 0, side, wide.height).count([](demo::Rgb p) { return p != demo::Rgb{0, 0, 0}; }), 0);
    demo::Image centre = wide.crop(side, 0, start.width, start.height);
    int differ = centre.diff(start, 0), far = centre.diff(start, 20);
    EXPECT_GT(differ, 1000);
    auto sum = [](const demo::Image &img, int x, int y) { demo::Rgb p = img.at(x, y); return p.r + p.g + p.b; };
    // Edges of the start picture that run exactly level or exactly upright, and how many of
    // their pixels the wide picture changes.
    int level = 0, levelChanged = 0, upright = 0, uprightChanged = 0;
    for (int y = 1; y + 1 < start.height; y++)
        for (int x = 1; x + 1 < start.width; x++) {
            int gx = sum(start, x + 1, y) - sum(start, x - 1, y), gy = sum(start, x, y + 1) - sum(start, x, y - 1);
            bool changed = centre.at(x, y) != start.at(x, y);
            if (gx == 0 && std::abs(gy) >= 60)
                level++, levelChanged += changed;
            if (gy == 0 && std::abs(gx) >= 60)
                upright++, uprightChanged += changed;
        }
    ASSERT_GT(level, 100);
    ASSERT_GT(upright, 100);
    EXPECT_LT(levelChanged * 50, level) << levelChanged << " of " << level << " level edge pixels changed";
    EXPECT_GT(uprightChanged * 10, upright) << uprightChanged << " of " << upright << " upright edge pixels changed";
    // Less smoothing is sharper steps: the squared steps between neighbours grow, across more.
    auto steps = [](const demo::Image &img, int dx, int dy) {
        double total = 0;
        for (int y = 0; y + dy < img.height; y++)
            for (int x = 0; x + dx < img.width; x++)
                for (int c = 0; c < 3; c++) {
                    double d = img.at(x + dx, y + dy)[c] - img.at(x, y)[c];
                    total += d * d;
                }
        return total;
    };
    double across = steps(centre, 1, 0) / steps(start, 1, 0), up = steps(centre, 0, 1) / steps(start, 0, 1);
    EXPECT_GT(across, 1.05);
    EXPECT_GT(across, up);
    std::string measured = "the centre differs from the start picture in " + withCommas(differ) + " pixels";
    EXPECT_LESSON_SAYS("jitter_ortho", measured + ", " + withCommas(far) + " of them by more than 20 [levels]");
    EXPECT_LESSON_SAYS("jitter_ortho", "[levels](glossary.md#level) (of 0 to " + std::to_string(topLevel()) + ")");
    EXPECT_LESSON_SAYS("jitter_ortho", "In a " + std::to_string(wide.width) + " x " + std::to_string(wide.height) +
                                           " window the scene is undistorted and centred");
    std::string caption = pictureCaption("jitter_ortho", "wide");
    EXPECT_CAPTION_SAYS(caption, measured);
    EXPECT_NE(caption.find("the steep edges less smooth"), std::string::npos) << "programs.txt: " << caption;
    EXPECT_LESSON_SAYS("jitter_ortho", "its steep edges are a little less smooth than in the start picture");
    EXPECT_LESSON_SAYS("jitter_ortho", "A horizontal edge, which the shift across only slides along itself, is smoothed as before");
}

// ---- Experiments

INSTANTIATE_TEST_SUITE_P(Experiments, JitterTry, ::testing::Values(
    TryCase{"jitter_ortho", "wide-jitter", "on Debian {debian} wide-jitter differs from its picture here in "},
    TryCase{"jitter_ortho", "no-push-pop", "and no-push-pop in "}),
    [](const ::testing::TestParamInfo<TryCase> &i) {
        std::string n = std::string(i.param.program) + "_" + i.param.experiment;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// The no-push-pop experiment, traced: no push or pop around the passes, and pass k translates by
// entry k, so the modelview of pass k holds the sum of the entries from the first to k.
TEST(JitterOrthoLesson, WithoutThePushAndPopEachPassTranslatesByItsEntryOnTopOfTheLast)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("jitter_ortho", "no-push-pop");
    // An expose, for a redraw after the first: one may come uninvited (a window just mapped,
    // a loaded machine), and the passes of every redraw must be told apart from its objects.
    std::vector<Call> calls = demo::traceRun("jitter_ortho", [](App &app) { app.expose(); }, o);
    // Each pass's own translation: the first after its clear (the objects' follow it); a push
    // between the two would keep the passes apart. The first redraw's passes are measured, the
    // pushes counted in every redraw's.
    std::vector<Call> translations;
    bool pending = false;
    int pushes = 0;
    for (const Call &c : calls) {
        if (c.name == "glClear")
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        else if (pending && c.name == "glPushMatrix")
            pushes++;
        else if (pending && c.name == "glTranslatef") {
            if (translations.size() < (size_t)JITTER_PASSES)
                translations.push_back(c);
            pending = false;
        }
    }
    ASSERT_EQ(translations.size(), (size_t)JITTER_PASSES);
    EXPECT_EQ(pushes, 0);
    int first = -1;
    for (int k = 0; k < JITTER_PASSES; k++) {
        EXPECT_NEAR(translations[k].arg("x"), 4.5 * j8[k][0] / 250, 1e-8) << "pass " << k;
        if (first < 0 && std::fabs(translations[k].arg("x") - 4.5 * j8[0][0] / 250) < 1e-8)
            first = k;
    }
    EXPECT_LESSON_SAYS("jitter_ortho", "pass k is moved by the sum of entries " + std::to_string(first) + " to k, not by entry k");
}

// The no-push-pop experiment, run: its picture differs from the unchanged program's in a few
// pixels at the edges, and an expose draws it again unchanged (it does not drift).
TEST(JitterOrthoLesson, WithoutThePushAndPopThePictureDiffersSlightlyAndDoesNotDrift)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options memory;
    memory.env = {"DEMO_ACCUM=memory"};
    demo::Image unchanged;
    {
        START(app, "jitter_ortho", memory);
        unchanged = app.settled();
    }
    demo::Options o = memory;
    o.executable = demo::experimentPath("jitter_ortho", "no-push-pop");
    START(app, "jitter_ortho", o);
    demo::Image first = app.settled();
    int differ = first.diff(unchanged, 0), far = first.diff(unchanged, 20), most = 0;
    for (int y = 0; y < first.height; y++)
        for (int x = 0; x < first.width; x++)
            most = std::max(most, demo::channelDifference(first.at(x, y), unchanged.at(x, y)));
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, first.width * first.height / 10) << "a tenth of the picture at most";
    std::string measured = withCommas(differ) + " of its 62,500 pixels (" +
                           fixed(100.0 * differ / (first.width * first.height), 0) + " %), " + withCommas(far) +
                           " of them by more than 20 levels, by at most " + std::to_string(most);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from the unchanged one in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from it in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "soft edges too, " + withCommas(differ) + " pixels shaded differently");
    // Each expose first fills the window, so the redraw that follows shows as a change. The
    // matrix comes back to where it began but for float rounding: the redraws may differ from
    // the first in a pixel or two, never by a drift of the picture.
    const demo::Rgb fill{1, 2, 3};   // a colour jitter_ortho never draws
    int last = -1;
    for (int i = 0; i < 10; i++) {
        app.fill(fill, true);
        demo::Image again = app.waitPicture([&](const demo::Image &img) { return img.count([&](demo::Rgb p) { return p == fill; }) == 0; },
                                            "a redraw over the filled window");
        last = again.diff(first, 0);
        EXPECT_LE(last, 5) << "expose " << i + 1;
        if (i == 0) {
            EXPECT_EQ(last, 0) << "the first expose draws the same picture";
        }
    }
    EXPECT_LESSON_SAYS("jitter_ortho", "the expose draws the same picture again");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten exposes later the picture differs from its first in " + std::to_string(last) +
                                           (last == 1 ? " pixel" : " pixels"));
}

// The wide-jitter experiment: ten times the offsets, in the start window, in pixels.
TEST(JitterOrthoLesson, TenTimesTheJitterSpreadsTheCopiesPixelsApart)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double far = 0, apart = 0, across = 0;
    int apartPair[2] = {0, 0}, acrossPair[2] = {0, 0};   // the entries of each widest pair, lower first
    for (int j = 0; j < JITTER_PASSES; j++) {
        far = std::max(far, 10 * (double)std::hypot(j8[j][0], j8[j][1]));
        for (int k = j + 1; k < JITTER_PASSES; k++) {
            double d = 10 * (double)std::hypot(j8[j][0] - j8[k][0], j8[j][1] - j8[k][1]);
            double x = 10 * (double)std::fabs(j8[j][0] - j8[k][0]);
            if (d > apart)
                apart = d, apartPair[0] = j, apartPair[1] = k;
            if (x > across)
                across = x, acrossPair[0] = j, acrossPair[1] = k;
        }
    }
    EXPECT_EQ(fixed(45.0 / 4.5, 0), "10");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten times the table's offsets");
    EXPECT_LESSON_SAYS("jitter_ortho", "in the start window up to " + fixed(far, 2) +
                                           " pixels from the centre, and the two copies farthest apart " +
                                           fixed(apart, 2) + " pixels apart");
    EXPECT_LESSON_SAYS("jitter_ortho", " pixels apart (entries " + std::to_string(apartPair[0]) + " and " +
                                           std::to_string(apartPair[1]) + "); along x alone the widest spread is " +
                                           fixed(across, 1) + " pixels (entries " + std::to_string(acrossPair[0]) +
                                           " and " + std::to_string(acrossPair[1]) + ")");
}

// Without the push and pop of each pass, pass k is moved by the sum of entries 0 to k: sums
// that stay within half a pixel along each axis and come back to zero after the eighth.
TEST(JitterOrthoLesson, WithoutThePushAndPopEachPassMovesByARunningSumThatEndsAtZero)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double sx = 0, sy = 0, most[2] = {0, 0};
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        most[0] = std::max(most[0], std::fabs(sx));
        most[1] = std::max(most[1], std::fabs(sy));
    }
    EXPECT_LT(std::max(most[0], most[1]), 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_ortho", "up to " + fixed(most[0], 3) + " of a pixel across and " + fixed(most[1], 3) + " up");
}

} // namespace
