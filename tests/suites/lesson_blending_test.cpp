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
#include "context.h"
#include "lessons.h"

#include <GL/glut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(atStart) + " of them");
    EXPECT_LESSON_SAYS("smooth_cube", "the other " + std::to_string(withoutCulling));
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(white) + " white pixels");

    // Where polygon smoothing works, edge pixels would be partly covered and fainter than the
    // face; on llvmpipe the outline is the same pixels in both modes.
    for (size_t i = 0; i < start.pixels.size(); i++)
        ASSERT_EQ(start.pixels[i] == (Rgb{0, 0, 0}), tested.pixels[i] == (Rgb{0, 0, 0}))
            << "pixel " << i % start.width << ", " << i / start.width;
    EXPECT_LESSON_SAYS("smooth_cube", "the same 3676 pixels");
}

} // namespace
