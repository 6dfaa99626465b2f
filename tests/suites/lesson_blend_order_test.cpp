// docs/lessons/blend_order.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "capabilities.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tools/gallery.h"
#include "demo_frame.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way.
#define main program_main
namespace blend_order_src {
#include "../../blending/blend_order.cpp"
}
#undef main

#include "lesson_blending.h"
#include "lesson_probes.h"

using demo::Image;
using demo::Rgb;
using demo::folded;
using demo::num;

namespace {

// A colour read from a picture as GL's 0-to-1 channels: "(1, 1, 0)" for full yellow.
std::string unitColour(Rgb c) { return triple(c.r / (double)topLevel(), c.g / (double)topLevel(), c.b / (double)topLevel()); }

// One blend step as the 8-bit colour buffer does it: src * alpha + dst * (1 - alpha), rounded.
Rgb blendOver(Rgb dst, double r, double g, double b, double alpha)
{
    auto ch = [&](double s, int d) { return (int)lround(255 * (s * alpha + d / 255.0 * (1 - alpha))); };
    return Rgb{ch(r, dst.r), ch(g, dst.g), ch(b, dst.b)};
}

// ---- Before you start

// The window and its units: the triangles' outer corners lie at 0.1 and 0.9 of the unit square
// both ways (drawLeftTriangle, drawRightTriangle), so where their edges fall gives the scale.
TEST(BlendOrderLesson, TheWindowShowsTheUnitSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double low = 0.1, high = 0.9;
    START(app, "blend_order");
    Image start = app.settled();
    const Rgb black{0, 0, 0};
    int left = -1, right = -1, topRow = -1, bottomRow = -1;
    for (int x = 0; x < start.width; x++)
        if (start.at(x, start.height / 2) != black)
            right = x + 1, left = left < 0 ? x : left;
    ASSERT_GE(left, 0) << "nothing drawn across the middle row";
    for (int y = 0; y < start.height; y++)
        if (start.at(left, y) != black)
            bottomRow = y + 1, topRow = topRow < 0 ? y : topRow;
    const double unit = (right - left) / (high - low), unitUp = (bottomRow - topRow) / (high - low);
    EXPECT_DOUBLE_EQ(unit, unitUp) << "columns " << left << "-" << right << ", rows " << topRow << "-" << bottomRow;
    // The window's edges in the square's units: left and bottom, right and top.
    const double x0 = low - left / unit, x1 = low + (start.width - left) / unit;
    const double y1 = high + topRow / unit, y0 = high - (start.height - topRow) / unit;
    EXPECT_EQ(num(y0), num(x0));
    EXPECT_EQ(num(y1), num(x1));
    EXPECT_LESSON_SAYS("blend_order", "The " + std::to_string(start.width) + " x " + std::to_string(start.height) +
                                          " window shows the unit square, " + num(x0) + " to " + num(x1) +
                                          " both ways, so a unit is " + num(unit) + " pixels");
}

// ---- The maths

TEST(BlendOrderLesson, OverlapColoursAreTheBlendEquationWorkedTwice)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double alpha = 0.75;   // both triangles' glColor4f
    const int top = topLevel();   // its window first, before the program's, which takes the keys
    START(app, "blend_order");
    Image start = app.settled();
    // Blended once over black, a channel of 1 gives its alpha's share of the top level.
    EXPECT_EQ(num(start.at(40, 100).r / (double)top, 2), num(alpha));
    EXPECT_LESSON_SAYS("blend_order", "Both triangles have alpha " + num(start.at(40, 100).r / (double)top, 2));
    app.key('t');
    Image swapped = app.waitChange(start);

    const Rgb black{0, 0, 0};
    const Rgb yellow = blendOver(black, 1, 1, 0, alpha), cyan = blendOver(black, 0, 1, 1, alpha);
    const Rgb cyanOnTop = blendOver(yellow, 0, 1, 1, alpha);
    const Rgb yellowOnTop = blendOver(cyan, 1, 1, 0, alpha);
    struct Case { const Image &img; int x, y; Rgb want; } cases[] = {
        {start, 40, 100, yellow},   {start, 160, 100, cyan},   {start, 100, 100, cyanOnTop},
        {swapped, 40, 100, yellow}, {swapped, 160, 100, cyan}, {swapped, 100, 100, yellowOnTop},
    };
    for (const Case &c : cases) {
        // The program's 8-bit result is the equation's, level for level.
        EXPECT_TRUE(demo::colourAt(c.img, c.x, c.y, c.want, demo::kExact));
        EXPECT_LESSON_SAYS("blend_order", demo::str(c.want));
    }
    EXPECT_LESSON_SAYS("blend_order", "every " + std::to_string((int)log2(top + 1)) +
                                          "-bit result above is exactly what the equation gives, rounded to the nearest level");
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(100, 100));
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(40, 100));
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(160, 100));
    EXPECT_LESSON_SAYS("blend_order", "new = src * alpha + dst * (1 - alpha)");

    // The steps of the worked example, in levels: the buffer's depth, the triangles' own colours
    // (drawn by the program's functions without blending), each triangle alone over black.
    EXPECT_EQ(top, 255);
    EXPECT_LESSON_SAYS("blend_order", "The colour buffer holds " + std::to_string((int)log2(top + 1)) +
                                          " bits a channel, so each step is rounded to a whole "
                                          "[level](glossary.md#level) out of " + std::to_string(top));
    using namespace blend_order_src;
    Image full = drawInProcess(200, 200, init, [] { glDisable(GL_BLEND); }, reshape, display);
    const Rgb fullYellow = full.at(40, 100), fullCyan = full.at(160, 100);
    EXPECT_EQ(fullYellow, (Rgb{top, top, 0}));
    EXPECT_EQ(fullCyan, (Rgb{0, top, top}));
    const Rgb yellowAlone = start.at(40, 100), cyanAlone = start.at(160, 100), overlap = start.at(100, 100);
    EXPECT_EQ(yellowAlone.r, 191);
    EXPECT_EQ(yellowAlone.r, (int)lround(alpha * top)) << "the product, rounded to a whole level";
    EXPECT_LESSON_SAYS("blend_order", "Yellow " + unitColour(fullYellow) + " gives red and green " + num(alpha) + " * " +
                                          std::to_string(top) + " = " + num(alpha * top) + ", stored as " +
                                          std::to_string(yellowAlone.r) + ": " + demo::str(yellowAlone) + " at pixel " +
                                          said(40, 100) + ". Cyan alone gives " + demo::str(cyanAlone) + " at pixel " +
                                          said(160, 100));
    EXPECT_LESSON_SAYS("blend_order", "cyan " + unitColour(fullCyan) + " lands on it. At pixel " + said(100, 100) + ":");
    // The table: per channel cyan's part, src * alpha, what is left of yellow, dst * (1 - alpha),
    // and their sum as the pixel holds it; its first row shows the product it takes.
    const char *channel[] = {"red", "green", "blue"};
    std::string table;
    for (int c = 0; c < 3; c++) {
        const double part = fullCyan[c] * alpha, left = yellowAlone[c] * (1 - alpha);
        EXPECT_EQ(overlap[c], (int)lround(part + left)) << channel[c];
        table += std::string(table.empty() ? "" : " ") + "| " + channel[c] + " | " + num(part) + " | " +
                 (c == 0 ? num(1 - alpha) + " * " + std::to_string(yellowAlone[c]) + " = " : "") + num(left) + " | " +
                 std::to_string(overlap[c]) + " |";
        if (c == 1) {   // green, the sum the text works out
            EXPECT_LESSON_SAYS("blend_order", num(part) + " + " + num(left) + " = " + std::to_string(overlap[c]));
        }
    }
    EXPECT_LESSON_SAYS("blend_order", table);
}

// ---- Experiments

// The program's two triangles drawn by its own functions in a 200 x 200 viewport: every result
// is the equation's, rounded to the nearest level; the order matters; GL_ONE, GL_ONE adds and
// clamps; with blending off the alpha is carried along and ignored.
TEST(BlendOrderRules, EachChannelIsTheEquationsRoundedAndTheOrderMatters)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto equation = [](double src, double alpha, double dst) { return (int)std::lround(src * alpha * 255 + dst * (1 - alpha)); };
    auto draw = [](bool leftFirst, GLenum src, GLenum dst, bool blend) {
        freshState();
        blend_order_src::init();
        glBlendFunc(src, dst);
        if (!blend)
            glDisable(GL_BLEND);
        blend_order_src::reshape(200, 200);
        blend_order_src::leftFirst = leftFirst;
        blend_order_src::display();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
        glShadeModel(GL_SMOOTH);
        return std::vector<Rgb>{pixelIn(40, 100, 200), pixelIn(160, 100, 200), pixelIn(100, 100, 200)};
    };
    const int y = equation(1, 0.75, 0);   // yellow's red and green over black
    const std::vector<Rgb> start = draw(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    EXPECT_EQ(start[0], (Rgb{y, y, 0}));
    EXPECT_EQ(start[1], (Rgb{0, y, y}));
    EXPECT_EQ(start[2], (Rgb{equation(0, 0.75, y), equation(1, 0.75, y), equation(1, 0.75, 0)})) << "cyan over yellow";
    const std::vector<Rgb> swapped = draw(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    EXPECT_EQ(swapped[2], (Rgb{equation(1, 0.75, 0), equation(1, 0.75, y), equation(0, 0.75, y)})) << "yellow over cyan";
    EXPECT_NE(swapped[2], start[2]) << "GL drew them in the order given";
    const std::vector<Rgb> added = draw(true, GL_ONE, GL_ONE, true);
    EXPECT_EQ(added, (std::vector<Rgb>{{255, 255, 0}, {0, 255, 255}, {255, 255, 255}}));
    EXPECT_EQ(draw(false, GL_ONE, GL_ONE, true), added) << "addition does not care about order";
    const std::vector<Rgb> off = draw(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false);
    EXPECT_EQ(off, (std::vector<Rgb>{{255, 255, 0}, {0, 255, 255}, {0, 255, 255}})) << "blending off: the second covers";
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[3], 0.75f) << "the alpha carried along";
    EXPECT_LESSON_SAYS("blend_order", "With `glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)` each channel becomes");
    EXPECT_LESSON_SAYS("blend_order", "Right: with `GL_ONE, GL_ONE`, brighter triangles and a white overlap.");
    EXPECT_LESSON_SAYS("blend_order", "Blending is order-dependent, and GL does not sort.");
    EXPECT_LESSON_SAYS("blend_order", "With `GL_BLEND` off, the 0.75 is carried along and ignored.");
    EXPECT_LESSON_SAYS("blend_order", "On llvmpipe every 8-bit result above is exactly what the equation gives, rounded to the nearest "
                                      "level,");
    // The additive experiment makes that one change in init.
    const std::string patch = demo::readFile(demo::sourceDir() + "/experiments/blend_order/additive.patch");
    EXPECT_NE(patch.find("-    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);\n+    glBlendFunc(GL_ONE, GL_ONE);"), std::string::npos);
    EXPECT_LESSON_SAYS("blend_order", "In `init`, make the call `glBlendFunc(GL_ONE, GL_ONE)`, then run `./demos try blend_order additive`.");
}

TEST(BlendOrderLesson, TheExperimentsColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "blend_order");
    using namespace blend_order_src;
    Image plain = drawInProcess(200, 200, init, unchanged, reshape, display);
    EXPECT_TRUE(demo::samePicture(plain, app.settled(), demo::kExact));   // the same drawing

    // additive: glBlendFunc(GL_ONE, GL_ONE); both orders give the same sums.
    auto additive = [] { glBlendFunc(GL_ONE, GL_ONE); };
    Image add = drawInProcess(200, 200, init, additive, reshape, display);
    leftFirst = 0;
    Image addSwapped = drawInProcess(200, 200, init, additive, reshape, display);
    leftFirst = 1;
    EXPECT_TRUE(demo::samePicture(addSwapped, add, demo::kExact));
    for (auto [x, y, want] : {std::tuple{100, 100, Rgb{255, 255, 255}},
                              std::tuple{40, 100, Rgb{255, 255, 0}},
                              std::tuple{160, 100, Rgb{0, 255, 255}}}) {
        EXPECT_TRUE(demo::colourAt(add, x, y, want, demo::kExact));
        EXPECT_LESSON_SAYS("blend_order", demo::str(want));
    }

    // The sums of the overlap, in GL's 0-to-1 channels: yellow's and cyan's alone, clamped.
    const int level = topLevel();
    const Rgb y = add.at(40, 100), c = add.at(160, 100);
    std::string sums;
    for (int ch = 0; ch < 3; ch++) {
        EXPECT_EQ(add.at(100, 100)[ch], std::min(level, y[ch] + c[ch]));
        sums += (ch ? ", " : "") + num(y[ch] / (double)level) + " + " + num(c[ch] / (double)level);
    }
    EXPECT_LESSON_SAYS("blend_order", "yellow alone is " + demo::str(y) + ", cyan alone " + demo::str(c) +
                                          ", and the overlap is " + sums + ", clamped to " + demo::str(add.at(100, 100)) +
                                          ", white");

    // opaque: both alphas 1.0, so src * 1 + dst * 0: the same as no blending at all.
    auto opaque = [] { glDisable(GL_BLEND); };
    GLubyte alpha = 0;   // what the yellow triangle wrote into the window's alpha at (40, 100)
    Image top = drawInProcess(200, 200, init, opaque, reshape, display,
                              [&] { glReadPixels(40, 200 - 1 - 100, 1, 1, GL_ALPHA, GL_UNSIGNED_BYTE, &alpha); });
    EXPECT_TRUE(demo::colourAt(top, 100, 100, Rgb{0, 255, 255}, demo::kExact));
    // With blending off the program's alpha is carried to the pixel and changes nothing of
    // its colour: each triangle in full.
    EXPECT_TRUE(demo::colourAt(top, 40, 100, Rgb{255, 255, 0}, demo::kExact));
    EXPECT_EQ(alpha, 191);
    EXPECT_LESSON_SAYS("blend_order", "off, the " + num(alpha / (double)level, 2) + " is carried along and ignored");
    leftFirst = 0;
    top = drawInProcess(200, 200, init, opaque, reshape, display);
    leftFirst = 1;
    EXPECT_TRUE(demo::colourAt(top, 100, 100, Rgb{255, 255, 0}, demo::kExact));
}

// ---- Pitfalls: In GL itself

// With a depth buffer, a translucent square that writes depth hides a farther one drawn after
// it; with glDepthMask(GL_FALSE) the farther one mixes in. The window has no alpha bits, so
// GL_DST_ALPHA reads 1 whatever was cleared.
TEST(BlendOrderRules, TranslucentSurfacesAndDestinationAlpha)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto squares = [](bool maskDepth) {
        freshState();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (maskDepth)
            glDepthMask(GL_FALSE);
        glColor4f(1, 1, 0, 0.75f);
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);   // z = 0
        glColor4f(0, 1, 1, 0.75f);
        glBegin(GL_QUADS);                    // behind it, drawn after
        glVertex3f(-0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, 0.5f, 0.5f);
        glVertex3f(-0.5f, 0.5f, 0.5f);
        glEnd();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        return pixel(250, 250);
    };
    EXPECT_EQ(squares(false), (Rgb{191, 191, 0})) << "the nearer, written first, hides the one behind";
    EXPECT_EQ(squares(true), (Rgb{48, 239, 191})) << "with the depth mask off the one behind mixes in";
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 0) << "a GLUT_RGB window";
    freshState();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_ALPHA, GL_ZERO);
    glColor4f(1, 0, 0, 0.5f);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "no destination alpha stored: it reads as 1, not the cleared 0";
    EXPECT_LESSON_SAYS("blend_order", "There translucent surfaces usually should not write depth (`glDepthMask(GL_FALSE)`, the "
                                      "[depth mask](glossary.md#depth-mask)), or a nearer one drawn first hides one behind it "
                                      "instead of mixing with it.");
    EXPECT_LESSON_SAYS("blend_order", "Factors such as `GL_DST_ALPHA` would need a window with destination alpha.");
}

// ---- Questions

TEST(BlendOrderLesson, QuestionsTwoPressesAndTheTwoExperimentsAfterAPress)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int level = topLevel();   // its window first, before the programs', which take the keys
    const Rgb yellow = blendOver(Rgb{0, 0, 0}, 1, 1, 0, 0.75);
    const Rgb cyanOnTop = blendOver(yellow, 0, 1, 1, 0.75);
    {
        START(app, "blend_order");
        Image start = app.settled();
        app.key('t');
        app.waitChange(start);
        app.key('t');
        Image twice = app.settled();
        EXPECT_TRUE(demo::samePicture(twice, start, demo::kExact)) << "tt is the start order again";
        EXPECT_TRUE(demo::colourAt(twice, 100, 100, cyanOnTop, demo::kExact));
        EXPECT_LESSON_SAYS("blend_order", demo::str(twice.at(100, 100)) + ", the start colour again");
    }
    {
        // Additive: t redraws the very same sums.
        START(app, "blend_order", variant("blend_order", "additive"));
        Image start = app.settled();
        app.key('t');
        Image pressed = app.settled();
        EXPECT_TRUE(demo::samePicture(pressed, start, demo::kExact));
        EXPECT_TRUE(demo::colourAt(pressed, 100, 100, Rgb{255, 255, 255}, demo::kExact));
        EXPECT_LESSON_SAYS("blend_order", demo::str(pressed.at(100, 100)) + ", white, as before the press");
        // The sum per channel, yellow's and cyan's alone, in GL's 0-to-1 channels, clamped.
        const Rgb y = pressed.at(40, 100), c = pressed.at(160, 100);
        std::string sums;
        for (int ch = 0; ch < 3; ch++)
            sums += (ch ? ", " : "") + num(y[ch] / (double)level) + " + " + num(c[ch] / (double)level);
        EXPECT_LESSON_SAYS("blend_order", demo::str(pressed.at(100, 100)) + ", white, as before the press: yellow plus cyan is " +
                                              sums + ", clamped to " + num(pressed.at(100, 100).r / (double)level) +
                                              " in each channel");
    }
    {
        // Opaque: the triangle drawn second covers the diamond, cyan and then yellow.
        START(app, "blend_order", variant("blend_order", "opaque"));
        Image start = app.settled();
        app.key('t');
        Image pressed = app.waitChange(start);
        EXPECT_TRUE(demo::colourAt(start, 100, 100, Rgb{0, 255, 255}, demo::kExact));
        EXPECT_TRUE(demo::colourAt(pressed, 100, 100, Rgb{255, 255, 0}, demo::kExact));
        EXPECT_LESSON_SAYS("blend_order", demo::str(start.at(100, 100)) + " at start and " +
                                              demo::str(pressed.at(100, 100)) + " after `t`");
        // The variant's alpha, from a triangle alone over black: all of the top level.
        const std::string alpha = demo::fixed(start.at(40, 100).r / (double)level, 1);
        EXPECT_EQ(alpha, "1.0");
        EXPECT_LESSON_SAYS("blend_order", demo::str(start.at(100, 100)) + " at start and " + demo::str(pressed.at(100, 100)) +
                                              " after `t`: with alpha " + alpha + " the triangle drawn second");
        EXPECT_LESSON_SAYS("blend_order", "Give both `glColor4f` calls an alpha of " + alpha);
        EXPECT_LESSON_SAYS("blend_order", "Right: with alpha " + alpha + ", full yellow and full cyan");
        EXPECT_CAPTION_SAYS(demo::experimentCaption("blend_order", "opaque"), "alpha " + alpha + ": cyan, drawn second, covers yellow");
    }
}

} // namespace
