// The figures that the lessons on blending and smoothing state (docs/lessons/smooth_lines.md,
// masked_blend.md, smooth_cube.md, blend_order.md), each measured from the programs and found,
// word for word, in its lesson: change the program or the page and a case here fails.
//
// Most figures come from the running programs. Those of an experiment come from the program's
// own functions, compiled into this test and run in a window of this process, with the one
// change the experiment makes applied after `init` (culling off, another blend function) or
// through the depth-mask call; each such picture is first checked against the running program.
#include "capabilities.h"
#include "checks.h"
#include "actions.h"
#include "context.h"
#include "lessons.h"

#include <GL/glut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "demo_frame.h"

// The programs' sources, each in a namespace of its own (the headers they include are already
// in, so only their functions and state land there), main renamed out of the way.
#define main program_main
namespace blend_order_src {
#include "../../blending/blend_order.cpp"
}
namespace smooth_cube_src {
#include "../../blending/smooth_cube.cpp"
}
namespace masked_blend_src {
// False: the depth-writes experiment, as if glDepthMask(GL_FALSE) were not there.
bool depthMaskObeyed = true;
#define glDepthMask(flag) glDepthMask(depthMaskObeyed ? (flag) : GL_TRUE)
#include "../../blending/masked_blend.cpp"
#undef glDepthMask
}
#undef main

namespace demo {
// How GoogleTest shows a colour in a failed comparison.
inline void PrintTo(const Rgb &c, std::ostream *os) { *os << str(c); }
}

using demo::Image;
using demo::Rgb;
using demo::folded;

namespace {

// ---- Pictures drawn by the programs' functions in this process.

const int kInProcessSize = 500;   // the largest program window, masked_blend's

// Runs one program's drawing from a fresh state: `init`, a change, `reshape(w, h)`, `display`;
// returns the w x h picture at the window's lower left, read from the top-left.
Image drawInProcess(int w, int h, void (*init)(), void (*change)(), void (*reshape)(int, int),
                    void (*display)())
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    init();
    change();
    reshape(w, h);
    display();
    glFinish();
    std::vector<unsigned char> px((size_t)w * h * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    Image img;
    img.width = w;
    img.height = h;
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++) {
            const unsigned char *p = &px[((size_t)y * w + x) * 3];
            img.pixels.push_back(Rgb{p[0], p[1], p[2]});
        }
    return img;
}

void unchanged() {}

// "(x, y)", the way the lessons write a pixel (and demo::str a colour, "(r, g, b)").
std::string said(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// ---- blend_order

// One blend step as the 8-bit colour buffer does it: src * alpha + dst * (1 - alpha), rounded.
Rgb blendOver(Rgb dst, double r, double g, double b, double alpha)
{
    auto ch = [&](double s, int d) { return (int)lround(255 * (s * alpha + d / 255.0 * (1 - alpha))); };
    return Rgb{ch(r, dst.r), ch(g, dst.g), ch(b, dst.b)};
}

TEST(BlendOrderLesson, OverlapColoursAreTheBlendEquationWorkedTwice)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double alpha = 0.75;   // both triangles' glColor4f
    EXPECT_LESSON_SAYS("blend_order", "alpha 0.75");
    START(app, "blend_order");
    Image start = app.settled();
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
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(100, 100));
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(40, 100));
    EXPECT_LESSON_SAYS("blend_order", "pixel " + said(160, 100));
    // The steps of the worked example, in 8-bit levels.
    EXPECT_EQ(yellow.r, 191);
    EXPECT_LESSON_SAYS("blend_order", "0.75 * 255 = 191.25");
    EXPECT_LESSON_SAYS("blend_order", "0.25 * 191 = 47.75");
    EXPECT_LESSON_SAYS("blend_order", "191.25 + 47.75 = 239");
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

    // opaque: both alphas 1.0, so src * 1 + dst * 0: the same as no blending at all.
    auto opaque = [] { glDisable(GL_BLEND); };
    Image top = drawInProcess(200, 200, init, opaque, reshape, display);
    EXPECT_TRUE(demo::colourAt(top, 100, 100, Rgb{0, 255, 255}, demo::kExact));
    leftFirst = 0;
    top = drawInProcess(200, 200, init, opaque, reshape, display);
    leftFirst = 1;
    EXPECT_TRUE(demo::colourAt(top, 100, 100, Rgb{255, 255, 0}, demo::kExact));
}

// ---- smooth_lines

TEST(SmoothLinesLesson, QuotesTheReportAndTheEdgeColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_lines");
    ASSERT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos &&
                                                                  o.back() == '\n'; }));
    // The whole report, as llvmpipe prints it; another GL may offer other widths, and the
    // lesson says that it does.
    const std::string renderer = demo::glCapabilities().renderer;
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", folded(app.output()));
    } else if (renderer.rfind("zink", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", "zink, Mesa's GL on Vulkan, says " +
                                               app.output().substr(app.output().find("is ") + 3, 3) +
                                               " for the granularity");
    }
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa's llvmpipe answers:");
    Image smooth = app.settled();

    // A pixel at the green line's edge over black, and one at the blue line's edge over the
    // green: the colour is coverage * colour + (1 - coverage) * what was there.
    const int edgeX = 97, edgeY = 95, crossX = 99, crossY = 98;
    const Rgb edge = smooth.at(edgeX, edgeY), cross = smooth.at(crossX, crossY);
    EXPECT_TRUE(demo::colourAt(smooth, edgeX, edgeY, Rgb{0, 149, 0}, demo::kExact));
    EXPECT_TRUE(demo::colourAt(smooth, crossX, crossY, Rgb{0, 106, 149}, demo::kExact));
    EXPECT_EQ(cross.g + cross.b, 255) << "the blue's share and the green's left add up to all";
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(edgeX, edgeY) + " is " + demo::str(edge));
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(crossX, crossY) + " is " + demo::str(cross));
    EXPECT_LESSON_SAYS("smooth_lines", "149 / 255 = " + std::to_string(149 / 255.0).substr(0, 4));
    EXPECT_LESSON_SAYS("smooth_lines", "255 - 149 = 106");

    // Along row 75 the green line is three full pixels with one faded on each side; plain,
    // three full pixels alone.
    auto row = [](const Image &img) {
        std::string s;
        for (int x = 70; x <= 80; x++)
            s += (s.empty() ? "" : ", ") + std::to_string(img.at(x, 75).g);
        return s;
    };
    const std::string smoothRow = "0, 0, 0, 149, 255, 255, 255, 149, 0, 0, 0";
    EXPECT_EQ(row(smooth), smoothRow);
    EXPECT_LESSON_SAYS("smooth_lines", smoothRow);
    app.key('a');
    Image plain = app.waitChange(smooth);
    const std::string plainRow = "0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0";
    EXPECT_EQ(row(plain), plainRow);
    EXPECT_LESSON_SAYS("smooth_lines", plainRow);
    EXPECT_LESSON_SAYS("smooth_lines", "row 75, x = 70 to 80");
}

// ---- masked_blend

TEST(MaskedBlendLesson, TheCubeAddsSixtyPercentOfItsLightPerFace)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "masked_blend");
    Image start = app.settled();
    app.key('a');
    Image end = app.waitPicture([&](const Image &i) { return i.at(265, 240).b > 100; },
                                "the cube in front at (265, 240)");
    end = app.settled();

    // Red in the cube is the ambient term alone: light-model ambient 0.2 times the default
    // material ambient 0.2, weighted by the cube's alpha 0.6, in 8-bit levels, per face.
    const int redPerFace = (int)lround(0.2 * 0.2 * 0.6 * 255);
    EXPECT_EQ(redPerFace, 6);
    EXPECT_LESSON_SAYS("masked_blend", "0.2 * 0.2 * 0.6 * 255 = 6.12");
    const Rgb sphere = start.at(265, 240), both = end.at(265, 240), cube = end.at(320, 200);
    EXPECT_TRUE(demo::colourAt(end, 320, 200, Rgb{12, 203, 203}, demo::kTolerance));
    EXPECT_EQ(cube.r, 2 * redPerFace) << "two faces, front and back";
    EXPECT_TRUE(demo::colourAt(start, 265, 240, Rgb{189, 189, 10}, demo::kTolerance));
    EXPECT_TRUE(demo::colourAt(end, 265, 240, Rgb{201, 255, 135}, demo::kTolerance));
    EXPECT_EQ(both.r, sphere.r + 2 * redPerFace) << "the sphere stays under the cube's light";
    EXPECT_EQ(both.g, 255) << "green clamps";
    for (auto [what, c] : {std::pair{"at start", sphere}, std::pair{"at the end", both},
                           std::pair{"cube alone", cube}})
        EXPECT_LESSON_SAYS("masked_blend", demo::str(c)) << what;
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(265, 240));
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(320, 200));
    EXPECT_LESSON_SAYS("masked_blend", "189 + 12 = 201");

    // The specular term: in the sphere's highlight every channel gains, blue too, which the
    // diffuse colour has none of.
    const Rgb highlight = start.at(240, 258);
    EXPECT_TRUE(demo::colourAt(start, 240, 258, Rgb{255, 255, 172}, demo::kTolerance));
    EXPECT_GT(highlight.b, sphere.b + 100) << "the highlight's blue, beyond the ambient";
    EXPECT_LESSON_SAYS("masked_blend", "at pixel " + said(240, 258) + " the sphere is " + demo::str(highlight));
}

TEST(MaskedBlendLesson, ARunIsFortyStepsThatCrossAtTheTwentieth)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    solidZ = MAXZ;
    transparentZ = MINZ;
    int steps = 0;
    float atTwenty = NAN;
    for (float before = solidZ + 1; before != solidZ && steps < 1000; ) {
        before = solidZ;
        animate();
        if (solidZ != before && ++steps == 20)
            atTwenty = solidZ;
    }
    EXPECT_EQ(steps, 40);
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(steps) + " steps of " + std::to_string(ZINC).substr(0, 3));
    EXPECT_LESSON_SAYS("masked_blend", "from 8 to -8");
    EXPECT_EQ(transparentZ, -solidZ);
    char end[32];
    snprintf(end, sizeof end, "%.7f", solidZ);
    EXPECT_STREQ(end, "-8.0000019");
    EXPECT_LESSON_SAYS("masked_blend", end);
    EXPECT_LT(fabsf(atTwenty), 1e-5f);
    EXPECT_LESSON_SAYS("masked_blend", "after step 20");
}

TEST(MaskedBlendLesson, WithDepthWritesTheCubeKeepsOneFaceWhereTheNearOneCameFirst)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "masked_blend");
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    Image plain = drawInProcess(500, 500, init, unchanged, reshape, display);
    EXPECT_TRUE(demo::samePicture(plain, app.settled(), demo::kExact));   // the same drawing

    depthMaskObeyed = false;
    Image writes = drawInProcess(500, 500, init, unchanged, reshape, display);
    depthMaskObeyed = true;
    EXPECT_TRUE(demo::colourAt(writes, 320, 200, Rgb{6, 151, 151}, demo::kTolerance));
    EXPECT_EQ(writes.at(320, 200).r, plain.at(320, 200).r / 2) << "one face of the two";
    EXPECT_LESSON_SAYS("masked_blend", demo::str(writes.at(320, 200)));
    // The back face that the depth writes drop, turned from the light, added its ambient and
    // emission alone, weighted by the alpha 0.6: the green and blue that the front face leaves.
    const double backFace = (0.2 * 0.2 + 0.3) * 0.6 * 255;
    for (int c : {1, 2})
        EXPECT_EQ(plain.at(320, 200)[c] - writes.at(320, 200)[c], (int)lround(backFace)) << "channel " << c;
    EXPECT_LESSON_SAYS("masked_blend", "(0.2 * 0.2 + 0.3) * 0.6 * 255 = " + demo::fixed(backFace, 2) + ", so " +
                                           std::to_string((int)lround(backFace)) + " [levels](glossary.md#level), of green and blue");
    // Nowhere brighter, and the sphere untouched at start.
    int brighter = 0;
    for (size_t i = 0; i < plain.pixels.size(); i++) {
        Rgb w = writes.pixels[i], p = plain.pixels[i];
        brighter += w.r > p.r || w.g > p.g || w.b > p.b;
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_TRUE(demo::colourAt(writes, 265, 240, plain.at(265, 240), demo::kExact));
}

// ---- smooth_cube

struct Mean { Rgb colour; int pixels; };

Mean meanOfCube(const Image &img)
{
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (Rgb p : img.pixels)
        if (p != Rgb{0, 0, 0}) {
            n++;
            for (int c = 0; c < 3; c++)
                sum[c] += p[c];
        }
    auto m = [&](int c) { return n ? (int)lround((double)sum[c] / n) : 0; };
    return Mean{Rgb{m(0), m(1), m(2)}, n};
}

TEST(SmoothCubeLesson, WithoutCullingEachPixelGainsOneFarFaceAndTheOutlineStays)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_cube");
    Image start = app.settled();
    app.key('t');
    Image tested = app.waitChange(start);
    using namespace smooth_cube_src;
    polySmooth = 1;
    EXPECT_TRUE(demo::samePicture(drawInProcess(200, 200, init, unchanged, reshape, display),
                                  start, demo::kExact));   // the same drawing
    Image noCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);

    Mean s = meanOfCube(start), t = meanOfCube(tested), n = meanOfCube(noCulling);
    EXPECT_EQ(s.colour, (Rgb{161, 175, 172}));
    EXPECT_EQ(n.colour, (Rgb{204, 184, 183}));
    EXPECT_EQ(t.colour, (Rgb{141, 167, 161}));
    EXPECT_EQ(s.pixels, 3676);
    EXPECT_EQ(n.pixels, s.pixels) << "the same outline";
    EXPECT_EQ(t.pixels, s.pixels) << "the same outline";
    for (const Mean &m : {s, n, t})
        EXPECT_LESSON_SAYS("smooth_cube", demo::str(m.colour));
    EXPECT_LESSON_SAYS("smooth_cube", "3676 pixels");

    // The far x1 face at start, and the other far faces without culling, reach different
    // pixels: no pixel gains two.
    int atStart = 0, withoutCulling = 0, both = 0, white = 0, whiteNoCulling = 0;
    for (size_t i = 0; i < start.pixels.size(); i++) {
        bool a = start.pixels[i] != tested.pixels[i], b = noCulling.pixels[i] != start.pixels[i];
        atStart += a;
        withoutCulling += b;
        both += a && b;
        white += start.pixels[i] == Rgb{255, 255, 255};
        whiteNoCulling += noCulling.pixels[i] == Rgb{255, 255, 255};
    }
    EXPECT_EQ(atStart, 1548);
    EXPECT_EQ(withoutCulling, 2125);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(white, 370);
    EXPECT_EQ(whiteNoCulling, white) << "no more white without culling";
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(atStart) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(withoutCulling) + " change colour");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(white) + " white pixels");

    // Where polygon smoothing works, edge pixels would be partly covered and fainter than the
    // face; on llvmpipe the outline is the same pixels in both modes.
    for (size_t i = 0; i < start.pixels.size(); i++)
        ASSERT_EQ(start.pixels[i] == (Rgb{0, 0, 0}), tested.pixels[i] == (Rgb{0, 0, 0}))
            << "pixel " << i % start.width << ", " << i / start.width;
    EXPECT_LESSON_SAYS("smooth_cube", "the same 3676 pixels");
}

} // namespace


namespace {

// A program's variant built with the patch experiments/NAME/EXP.patch, started afresh.
demo::Options variant(const std::string &name, const std::string &experiment)
{
    demo::Options o;
    o.executable = demo::experimentPath(name, experiment);
    return o;
}

// ---- The questions and the mended sentences of the four lessons

TEST(BlendOrderLesson, QuestionsTwoPressesAndTheTwoExperimentsAfterAPress)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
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
    }
}

// Whether every channel of every pixel is 0 or 255: a plain drawing of these full colours,
// with no smoothed, partly covered pixel.
bool onlyFullLevels(const Image &img)
{
    for (Rgb p : img.pixels)
        for (int c = 0; c < 3; c++)
            if (p[c] != 0 && p[c] != 255)
                return false;
    return true;
}

TEST(SmoothLinesLesson, RTurnsTheLinesAsTheyAreAndAThenRTurnsThemPlain)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    Image smoothTurned, plainTurned;
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        EXPECT_FALSE(onlyFullLevels(start));
        app.key('r');
        smoothTurned = app.waitChange(start);
        EXPECT_FALSE(onlyFullLevels(smoothTurned)) << "keys r: still smoothed";
    }
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        plainTurned = demo::act(app, "keys ar", start);
        EXPECT_TRUE(onlyFullLevels(plainTurned)) << "keys ar: plain lines";
        EXPECT_FALSE(demo::samePicture(plainTurned, smoothTurned, demo::kTolerance));
        Image again = demo::act(app, "keys a", plainTurned);
        EXPECT_TRUE(demo::samePicture(again, smoothTurned, demo::kSameState))
            << "the gallery's turned picture, a again after the plain one, is keys r from the start";
    }
    EXPECT_LESSON_SAYS("smooth_lines", "(`./demos run smooth_lines keys r` shows them smoothed and turned, "
                                       "`./demos run smooth_lines keys ar` plain and turned)");
    EXPECT_LESSON_SAYS("smooth_lines", "`./demos run smooth_lines keys aar`, or simply `keys r`");
    const demo::Program &p = demo::program("smooth_lines");
    ASSERT_EQ(p.pictures.size(), 3u);
    EXPECT_EQ(p.pictures[2].actions, "keys ar");
    EXPECT_NE(p.pictures[2].caption.find("then a again and r: smoothed again"), std::string::npos);
}

TEST(SmoothLinesLesson, QuestionsTheEdgePixelPlainAndWithoutBlending)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int x = 97, y = 95;
    Rgb smooth, plain, unblended;
    {
        START(app, "smooth_lines");
        Image start = app.settled();
        smooth = start.at(x, y);
        plain = demo::act(app, "keys a", start).at(x, y);
    }
    {
        START(app, "smooth_lines", variant("smooth_lines", "no-blend"));
        unblended = app.settled().at(x, y);
    }
    EXPECT_GT(smooth.g, 0);
    EXPECT_LT(smooth.g, 255);
    EXPECT_EQ(plain, (Rgb{0, 0, 0})) << "the plain line misses the partly covered pixel";
    EXPECT_EQ(unblended, (Rgb{0, 255, 0})) << "written in full green";
    EXPECT_LESSON_SAYS("smooth_lines", "pixel " + said(x, y) + ", the faded pixel");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(plain) + ", black: the plain line");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(smooth) + " when smoothed");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(unblended) + ", full green");
}

// glLineWidth: a width above the range is kept and no error, a width of 0 or less is
// GL_INVALID_VALUE and leaves the width; with MESA_DEBUG=1 Mesa names the error on stderr.
TEST(SmoothLinesLesson, AWidthAboveTheRangeIsKeptAndAZeroWidthIsAnError)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    setenv("MESA_DEBUG", "1", 1);   // before the context, which reads it
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLfloat range[2], width;
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glLineWidth(1000.0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_GT(width, range[1]);
    EXPECT_EQ(width, 1000.0f);
    EXPECT_LESSON_SAYS("smooth_lines", "`glLineWidth(1000.0)` reads back as " + demo::fixed(width, 1) +
                                           " from `GL_LINE_WIDTH`");

    // Standard error into a file while the zero width is given.
    fflush(stderr);
    char path[] = "/tmp/lesson_blending_stderrXXXXXX";
    int fd = mkstemp(path), saved = dup(2);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    for (GLfloat bad : {0.0f, -1.0f}) {
        glLineWidth(bad);
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE) << "glLineWidth(" << bad << ")";
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::string said = demo::readFile(path);
    unlink(path);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1000.0f) << "the width as it was";
    glLineWidth(1.0);
    // As Mesa 22.3 writes it, and as the page quotes it; Mesa 25 writes "Mesa: error: " first.
    const std::string line = std::string(demo::kMesaUserError) + "GL_INVALID_VALUE in glLineWidth";
    EXPECT_TRUE(said.find(line) != std::string::npos || said.find(demo::kMesa25Error + line.substr(strlen(demo::kMesaUserError))) != std::string::npos) << said;
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa 25 writes `" + std::string(demo::kMesa25Error, strlen(demo::kMesa25Error) - 1) + "` in place of `" +
                                      std::string(demo::kMesaUserError, strlen(demo::kMesaUserError) - 1) + "`");
    EXPECT_LESSON_SAYS("smooth_lines", "`glLineWidth(0.0)` sets `GL_INVALID_VALUE` and leaves the width as it was");
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa prints `" + line + "`");
}

// The zero-width experiment: the call refused, the lines 1 pixel wide, the error on stderr.
TEST(SmoothLinesLesson, AZeroWidthLeavesTheLinesOnePixelWideAndMesaSaysWhy)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_lines", variant("smooth_lines", "zero-width"));
    Image thin = app.settled();
    std::string row;
    int full = 0;
    for (int x = 70; x <= 80; x++) {
        row += (row.empty() ? "" : ", ") + std::to_string(thin.at(x, 75).g);
        full += thin.at(x, 75).g == 255;
    }
    EXPECT_EQ(full, 1) << "one full pixel across: the width stayed 1.0";
    EXPECT_LESSON_SAYS("smooth_lines", "along row 75 the green line now reads ``` " + row + " ```");
    const std::string line = std::string(demo::kMesaUserError) + "GL_INVALID_VALUE in glLineWidth";
    EXPECT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos; }));
    EXPECT_TRUE(app.errors().find(line) != std::string::npos ||
                app.errors().find(demo::kMesa25Error + line.substr(strlen(demo::kMesaUserError))) != std::string::npos)
        << app.errors();
    EXPECT_LESSON_SAYS("smooth_lines", "``` " + line + " ```");
    EXPECT_TRUE(demo::program("smooth_lines").experiments.back().glErrors);
}

TEST(MaskedBlendLesson, OnlyTheTwentiethOfTheFortyFramesShowsTheCrossing)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    Image start = drawInProcess(500, 500, init, unchanged, reshape, display);
    std::vector<Image> frames;   // after each step of a run, as animate takes them
    for (int guard = 0; guard < 1000; guard++) {
        float before = solidZ;
        animate();
        if (solidZ == before)
            break;
        frames.push_back(drawInProcess(500, 500, init, unchanged, reshape, display));
    }
    ASSERT_EQ(frames.size(), 40u);
    const Image &end = frames.back();
    int lastLikeStart = 0, firstLikeEnd = 0, neither = 0, crossing = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        int step = (int)i + 1;
        bool likeStart = demo::samePicture(frames[i], start, demo::kExact);
        bool likeEnd = demo::samePicture(frames[i], end, demo::kExact);
        if (likeStart)
            lastLikeStart = step;
        if (likeEnd && !firstLikeEnd)
            firstLikeEnd = step;
        if (!likeStart && !likeEnd)
            neither++, crossing = step;
    }
    EXPECT_EQ(neither, 1);
    EXPECT_EQ(lastLikeStart + 1, crossing);
    EXPECT_EQ(firstLikeEnd - 1, crossing);
    const std::string first = std::to_string(lastLikeStart), cross = std::to_string(crossing),
                      endFrom = std::to_string(firstLikeEnd), all = std::to_string(frames.size());
    EXPECT_LESSON_SAYS("masked_blend", "after steps 1 to " + first + " the picture is the start one, after steps " +
                                           endFrom + " to " + all + " the end one");
    EXPECT_LESSON_SAYS("masked_blend", "Frames 1 to " + first + " are the start picture and frames " + endFrom +
                                           " to " + all + " the end picture; only frame " + cross);
    // The gallery's animation: one frame each, its caption saying the same.
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.animations.size(), 1u);
    EXPECT_EQ(p.animations[0].count, (int)frames.size());
    EXPECT_NE(p.animations[0].caption.find("frames 1 to " + first + " show the start picture, frames " + endFrom +
                                           " to " + all + " the end one, and only frame " + cross),
              std::string::npos)
        << p.animations[0].caption;
    // It keeps the frames around the crossing, the crossing among them, each for a while.
    const demo::Animation &a = p.animations[0];
    EXPECT_TRUE(a.first < crossing && crossing < a.last) << "frames " << a.first << "-" << a.last;
    char shown[160];
    snprintf(shown, sizeof shown, "The run draws %s frames", all.c_str());
    EXPECT_LESSON_SAYS("masked_blend", shown);
    snprintf(shown, sizeof shown, "keeps frames %d to %d, %g s each, so that moment shows for %g s of the %g", a.first,
             a.last, a.ms / 1000.0, a.ms / 1000.0, (a.last - a.first + 1) * a.ms / 1000.0);
    EXPECT_LESSON_SAYS("masked_blend", shown);
    snprintf(shown, sizeof shown, "frames %d to %d of the %s", a.first, a.last, all.c_str());
    EXPECT_NE(a.caption.find(shown), std::string::npos) << a.caption;
}

TEST(MaskedBlendLesson, RDuringARunLetsItGoOnAndAfterItPutsBothBack)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // r is pressed while the run draws
    START(app, "masked_blend");
    Image start = app.settled();
    // The sphere's blue is the ambient term alone: light-model ambient times material ambient.
    const Rgb sphere = start.at(265, 240);
    EXPECT_EQ(sphere.b, (int)lround(0.2 * 0.2 * 255));
    EXPECT_LESSON_SAYS("masked_blend", "at pixel (265, 240) it is 0.2 * 0.2 * 255 = 10.2, which is " +
                                           std::to_string(sphere.b) + " in whole");
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.b) + ": the sphere's diffuse colour");
    EXPECT_LESSON_SAYS("masked_blend", "The pixel is " + demo::str(sphere));

    app.keys("ar");   // r at once, during the run
    Image after = app.waitPicture([&](const Image &i) { return i.at(265, 240).b > 100; },
                                  "the cube in front at (265, 240) after a and r");
    after = app.settled();
    EXPECT_FALSE(demo::samePicture(after, start, demo::kTolerance));
    EXPECT_TRUE(demo::colourAt(after, 265, 240, Rgb{201, 255, 135}, demo::kTolerance));
    EXPECT_LESSON_SAYS("masked_blend", "The end picture, pixel (265, 240) at " + demo::str(after.at(265, 240)));
    EXPECT_LESSON_SAYS("masked_blend", "so `./demos run masked_blend keys ar` ends on the end picture");

    app.key('r');   // the run has ended: now r puts both back
    Image reset = app.waitChange(after);
    EXPECT_TRUE(demo::samePicture(reset, start, demo::kSameState));
    EXPECT_LESSON_SAYS("masked_blend", "Once a run has ended, `r` puts both back at the start");
}

TEST(SmoothCubeLesson, TheFarFacesCoverWhatTheOddOneLeavesAndThePerspectiveNumbers)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace smooth_cube_src;
    polySmooth = 1;
    // Every fragment written white (a logic op replaces blending), front faces culled: the
    // pixels that the far faces other than quad {1, 5, 6, 2}, itself taken for a front face,
    // cover.
    auto farFacesWhite = [] {
        glCullFace(GL_FRONT);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_SET);
    };
    Image far = drawInProcess(200, 200, init, farFacesWhite, reshape, display);
    Image start = drawInProcess(200, 200, init, unchanged, reshape, display);
    Image noCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    int covered = 0, changed = 0, outline = 0, patch;
    for (size_t i = 0; i < far.pixels.size(); i++) {
        bool f = far.pixels[i] == Rgb{255, 255, 255};
        covered += f;
        changed += f && noCulling.pixels[i] != start.pixels[i];
        outline += start.pixels[i] != Rgb{0, 0, 0};
        EXPECT_TRUE(f || noCulling.pixels[i] == start.pixels[i]) << "a change outside the far faces";
    }
    patch = outline - covered;
    EXPECT_EQ(covered, 2128);
    EXPECT_EQ(changed, 2125);
    EXPECT_LESSON_SAYS("smooth_cube", "They cover the other " + std::to_string(covered) + " pixels (" +
                                          std::to_string(outline) + " - " + std::to_string(patch) + ")");
    EXPECT_LESSON_SAYS("smooth_cube", "onto " + std::to_string(patch) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", "Of those " + std::to_string(covered) + ", " + std::to_string(changed) +
                                          " change colour; in the other " + std::to_string(covered - changed));

    // The depth-tested mode does not change without culling: the depth test hides the far faces.
    polySmooth = 0;
    Image tested = drawInProcess(200, 200, init, unchanged, reshape, display);
    Image testedNoCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    polySmooth = 1;
    EXPECT_FALSE(demo::samePicture(tested, start, demo::kTolerance));
    EXPECT_TRUE(demo::samePicture(testedNoCulling, tested, demo::kExact));
    EXPECT_LESSON_SAYS("smooth_cube", "The depth-tested mode does not change, since the depth test hides the far faces");

    // gluPerspective(30, w / h, 1, 20) and the cube 8 units away, in the 200-pixel-high window.
    const double fovy = 30, zNear = 1, distance = 8, height = 200, pi = acos(-1.0);
    const double top = zNear * tan(fovy / 2 * pi / 180), tall = 2 * distance * top;
    EXPECT_LESSON_SAYS("smooth_cube", "zNear * tan(fovy / 2) = 1 * tan(15 degrees) = " + demo::fixed(top, 3));
    EXPECT_LESSON_SAYS("smooth_cube", "the bottom at -" + demo::fixed(top, 3));
    EXPECT_LESSON_SAYS("smooth_cube", "2 * 8 * " + demo::fixed(top, 3) + " = " + demo::fixed(tall, 2) + " units tall");
    EXPECT_LESSON_SAYS("smooth_cube", "200 pixels of height give " + demo::fixed(height / tall, 1) + " pixels a unit");
    EXPECT_LESSON_SAYS("smooth_cube", "`gluPerspective(30.0, (GLfloat)w / (GLfloat)h, 1.0, 20.0)`");
    EXPECT_LESSON_SAYS("smooth_cube", "`glTranslatef(0.0, 0.0, -8.0)`");
}

// The front-to-back way the lesson names and the program does not use: with
// glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE) a fragment adds min(its alpha, 1 - destination
// alpha) of its colour and its alpha to the pixel's, so a full pixel takes nothing more.
TEST(SmoothCubeLesson, SaturateAddsOnlyTheShareOfThePixelNotYetCovered)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GT(alphaBits, 0) << "no destination alpha to read";
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    glViewport(0, 0, 4, 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE);
    glReadBuffer(GL_FRONT);
    // One fragment of white, alpha `alpha`, over black whose alpha is `covered`: what it leaves.
    auto add = [](double covered, double alpha, int times) {
        glClearColor(0, 0, 0, (GLfloat)covered);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, (GLfloat)alpha);
        for (int i = 0; i < times; i++)
            glRectf(-1, -1, 1, 1);
        glFinish();
        GLubyte px[4];
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::pair{(int)px[0], (int)px[3]};
    };
    struct Case { double covered, alpha; int times; int red, alphaAfter; } cases[] = {
        {0.0, 0.4, 1, (int)lround(0.4 * 255), (int)lround(0.4 * 255)},    // its alpha, the smaller
        {0.75, 1.0, 1, (int)lround(0.25 * 255), 255},                     // 1 - 0.75, the share left
        {0.75, 1.0, 3, (int)lround(0.25 * 255), 255},                     // full: nothing more
    };
    for (const Case &c : cases) {
        auto [red, alpha] = add(c.covered, c.alpha, c.times);
        EXPECT_NEAR(red, c.red, 1) << c.covered << " covered, alpha " << c.alpha << ", " << c.times << " times";
        EXPECT_NEAR(alpha, c.alphaAfter, 1) << c.covered << " covered, alpha " << c.alpha;
    }
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    EXPECT_LESSON_SAYS("smooth_cube", "`glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE)`, whose [source factor](glossary.md#source-and-destination) "
                                      "is the smaller of "
                                      "the fragment's alpha and 1 - the destination alpha");
    EXPECT_LESSON_SAYS("smooth_cube", "Each fragment adds its coverage to the destination alpha too, so once a pixel is "
                                      "full nothing more is added");
}

TEST(SmoothCubeLesson, QuestionsAPressTheFarFaceWithoutCullingAndAWiderWindow)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int patchX = 120, patchY = 80, lowX = 80, lowY = 120;
    Image start, tested, wide, unculled;
    {
        START(app, "smooth_cube");
        start = app.settled();
        tested = demo::act(app, "keys t", start);
    }
    {
        START(app, "smooth_cube");
        wide = demo::act(app, "resize 400 200", app.settled());
    }
    {
        START(app, "smooth_cube", variant("smooth_cube", "no-culling"));
        unculled = app.settled();
    }
    // t: the patch loses the far face, the lower left stays.
    const Rgb p0 = start.at(patchX, patchY), p1 = tested.at(patchX, patchY), low = start.at(lowX, lowY);
    EXPECT_NE(p0, p1);
    EXPECT_EQ(tested.at(lowX, lowY), low);
    EXPECT_LESSON_SAYS("smooth_cube", "Only " + said(patchX, patchY) + ": from " + demo::str(p0) + " to " + demo::str(p1));
    EXPECT_LESSON_SAYS("smooth_cube", "Pixel " + said(lowX, lowY) + " has no far face");
    EXPECT_LESSON_SAYS("smooth_cube", "stays " + demo::str(low));
    // No culling: the bottom face adds red and blue, no green.
    const Rgb u = unculled.at(lowX, lowY);
    EXPECT_GT(u.r, low.r);
    EXPECT_GT(u.b, low.b);
    EXPECT_EQ(u.g, low.g);
    EXPECT_LESSON_SAYS("smooth_cube", demo::str(u) + ": the far face behind it");
    // 400 x 200: the same cube, centred; the aspect widens the view and the height stays.
    Mean w = meanOfCube(wide);
    EXPECT_EQ(w.pixels, meanOfCube(start).pixels);
    EXPECT_TRUE(demo::containsAt(wide, start, 100, 0, demo::kSameState));
    EXPECT_LESSON_SAYS("smooth_cube", "The same size, " + std::to_string(w.pixels) + " pixels, in the middle");
}

} // namespace
