// The figures that the lessons on blending and smoothing state (docs/lessons/smooth_lines.md,
// masked_blend.md, smooth_cube.md, blend_order.md), each measured from the programs and found,
// word for word, in its lesson: change the program or the page and a case here fails.
//
// Most figures come from the running programs. Those of an experiment come from the program's
// own functions, compiled into this test and run in a window of this process, with the one
// change the experiment makes applied after `init` (culling off, another blend function) or
// through the depth-mask call; each such picture is first checked against the running program.
// A few GL calls of those functions are noted on their way to GL (the materials, the cube's
// arrays and translation), so that the numbers the lessons give of them are the ones GL got.
#include "apitrace.h"
#include "capabilities.h"
#include "checks.h"
#include "actions.h"
#include "context.h"
#include "lessons.h"

#include <GL/glut.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <unistd.h>
#include <vector>

#include "demo_frame.h"
#include "../tools/gallery.h"

// The programs' sources, each in a namespace of its own (the headers they include are already
// in, so only their functions and state land there), main renamed out of the way.
#define main program_main
namespace blend_order_src {
#include "../../blending/blend_order.cpp"
}
namespace smooth_cube_src {
// What drawCube hands GL: its corners, their colours, the index list and its length, and the
// translation display makes; noted on the way.
const GLfloat *cubeCorners = nullptr, *cubeColours = nullptr;
const GLubyte *cubeIndices = nullptr;
int cubeIndexCount = 0;
GLfloat cubeShift[3] = {NAN, NAN, NAN};
#define glVertexPointer(size, type, stride, p) (cubeCorners = (const GLfloat *)(p), glVertexPointer(size, type, stride, p))
#define glColorPointer(size, type, stride, p) (cubeColours = (const GLfloat *)(p), glColorPointer(size, type, stride, p))
#define glDrawElements(mode, n, type, p) \
    (cubeIndexCount = (n), cubeIndices = (const GLubyte *)(p), glDrawElements(mode, n, type, p))
#define glTranslatef(x, y, z) (cubeShift[0] = (x), cubeShift[1] = (y), cubeShift[2] = (z), glTranslatef(x, y, z))
#include "../../blending/smooth_cube.cpp"
#undef glVertexPointer
#undef glColorPointer
#undef glDrawElements
#undef glTranslatef
}
namespace masked_blend_src {
// False: the depth-writes experiment, as if glDepthMask(GL_FALSE) were not there.
bool depthMaskObeyed = true;
// Every glMaterialfv call, in order: init's specular and shininess, then display's emission
// and diffuse colour of the sphere and then of the cube.
struct MaterialCall { GLenum pname; std::array<GLfloat, 4> v; };
std::vector<MaterialCall> materialCalls;
void noteMaterial(GLenum pname, const GLfloat *v)
{
    MaterialCall c{pname, {0, 0, 0, 0}};
    for (int i = 0; i < (pname == GL_SHININESS ? 1 : 4); i++)
        c.v[i] = v[i];
    materialCalls.push_back(c);
}
#define glDepthMask(flag) glDepthMask(depthMaskObeyed ? (flag) : GL_TRUE)
#define glMaterialfv(face, pname, v) (noteMaterial(pname, v), glMaterialfv(face, pname, v))
#include "../../blending/masked_blend.cpp"
#undef glDepthMask
#undef glMaterialfv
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
                    void (*display)(), const std::function<void()> &afterwards = {})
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
    if (afterwards)   // reads the state the program left, before it is put back
        afterwards();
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

// A number as the lessons write it: to `places` decimals at most, without trailing zeros
// ("0", "0.75", "191.25").
std::string num(double v, int places = 4)
{
    std::string s = demo::fixed(v, places);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// "(a, b, c)": three numbers as num writes them, a colour's channels or a direction.
std::string triple(double a, double b, double c) { return "(" + num(a) + ", " + num(b) + ", " + num(c) + ")"; }

// The highest level of a colour channel in this GL's windows, 255 for 8 bits; every channel alike.
int topLevel()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLint bits[3];
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    EXPECT_TRUE(bits[0] == bits[1] && bits[1] == bits[2]) << bits[0] << ", " << bits[1] << ", " << bits[2] << " bits";
    return (1 << bits[0]) - 1;
}

// A colour read from a picture as GL's 0-to-1 channels: "(1, 1, 0)" for full yellow.
std::string unitColour(Rgb c) { return triple(c.r / (double)topLevel(), c.g / (double)topLevel(), c.b / (double)topLevel()); }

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

// ---- The pictures of the small windows, and the magnified edges

// The magnified edges: the crop of the smoothed picture, magnified by nearest neighbour, as the
// committed files have it.
TEST(BlendingLessonPictures, TheEdgesAreShownMagnified)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const std::string gallery = demo::sourceDir() + "/docs/gallery/";
    for (const std::string name : {"smooth_lines", "smooth_cube"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.edges.empty());
        const demo::Edge &e = p.edges[0];
        Image edge, smooth;
        ASSERT_TRUE(edge.load(gallery + name + "-edge.png"));
        ASSERT_TRUE(smooth.load(gallery + name + "-" + e.smooth + ".png"));
        const int side = edge.height, scale = side / demo::kEdgeSize;
        EXPECT_TRUE(demo::samePicture(edge.crop(0, 0, side, side),
                                      smooth.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
        const std::string said = name == "smooth_lines" ? "A magnified edge of the green line, " + std::to_string(scale) + " times"
                                                        : "An edge magnified " + std::to_string(scale) + " times";
        EXPECT_LESSON_SAYS(name, said);
    }
}

// ---- smooth_lines

TEST(SmoothLinesLesson, QuotesTheReportAndTheEdgeColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int top = topLevel();   // its window first, before the program's, which takes the keys
    START(app, "smooth_lines");
    ASSERT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos &&
                                                                  o.back() == '\n'; }));
    // The whole report, as llvmpipe prints it; another GL may offer other widths, and the
    // lesson says that it does.
    const std::string renderer = demo::glCapabilities().renderer;
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", folded(app.output()));
    } else if (renderer.rfind("zink", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", "which the program's one decimal prints as " +
                                               app.output().substr(app.output().find("is ") + 3, 3) + ".");
    }
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa's llvmpipe answers:");
    // What the report's numbers allow, as the program prints them.
    float granularity = NAN, lowest = NAN, widest = NAN;
    const std::string report = app.output();
    ASSERT_EQ(sscanf(report.c_str(), "GL_LINE_WIDTH_GRANULARITY value is %f GL_LINE_WIDTH_RANGE values are %f %f",
                     &granularity, &lowest, &widest), 3)
        << report;
    if (renderer.rfind("llvmpipe", 0) == 0) {
        EXPECT_LESSON_SAYS("smooth_lines", "So any smoothed width from " + demo::fixed(lowest, 1) + " to " + demo::fixed(widest, 1) +
                                               " can be drawn, in steps of " + demo::fixed(granularity, 1));
        EXPECT_LESSON_SAYS("smooth_lines", "Mesa's llvmpipe smooths lines as shown here,");
        EXPECT_LESSON_SAYS("smooth_lines", "and offers widths up to " + demo::fixed(widest, 1));
    }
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
    EXPECT_LESSON_SAYS("smooth_lines", "new = colour * c + dst * (1 - c)");
    // The worked pixels in levels of this buffer: a coverage is a level over the top one.
    const std::string coverage = demo::fixed(edge.g / (double)top, 2);
    EXPECT_EQ(demo::fixed(cross.b / (double)top, 2), coverage) << "the blue's edge as faded as the green's";
    EXPECT_LESSON_SAYS("smooth_lines", "a coverage of " + std::to_string(edge.g) + " / " + std::to_string(top) + " = " + coverage);
    EXPECT_LESSON_SAYS("smooth_lines", "Blue got its share, " + std::to_string(cross.b) + ", and green keeps 1 - " + coverage +
                                           " of itself, " + std::to_string(top) + " - " + std::to_string(cross.b) + " = " +
                                           std::to_string(cross.g));
    // The background, where nothing is drawn: what the line is blended over.
    EXPECT_EQ(smooth.at(0, 0), (Rgb{0, 0, 0}));
    EXPECT_LESSON_SAYS("smooth_lines", "Over black `dst` is " + std::to_string(smooth.at(0, 0).g) +
                                           ", so the pixel is simply `colour * c`. Along row 75, x = 70 to 80");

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
    // Row edgeY crosses the line the same way: the same levels, shifted along.
    auto crossing = [](const Image &img, int y) {
        std::string s;
        for (int x = 0; x < img.width; x++)
            if (img.at(x, y).g > 0 && img.at(x, y).b == 0)
                s += (s.empty() ? "" : ", ") + std::to_string(img.at(x, y).g);
        return s;
    };
    EXPECT_EQ(crossing(smooth, edgeY), crossing(smooth, 75));
    EXPECT_NE(crossing(smooth, edgeY).find(std::to_string(edge.g)), std::string::npos);
    EXPECT_LESSON_SAYS("smooth_lines", "Row " + std::to_string(edgeY) + ", further down the same line, crosses it the same way: pixel " +
                                           said(edgeX, edgeY) + " is " + demo::str(edge));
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
    // Green would pass the top level: the sphere's and the cube's light together clamp.
    EXPECT_GT(sphere.g + cube.g, both.g);
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.r) + " + " + std::to_string(2 * redPerFace) + " = " +
                                           std::to_string(both.r) + " in red, and green has reached the " +
                                           std::to_string(both.g) + " ceiling");
    EXPECT_LESSON_SAYS("masked_blend", "colours clamp at " + std::to_string(both.g) + " (the green above)");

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
    const float sphereFrom = solidZ, cubeFrom = transparentZ;
    int steps = 0;
    float atTwenty = NAN, cubeAtTwenty = NAN;
    for (float before = solidZ + 1; before != solidZ && steps < 1000; ) {
        before = solidZ;
        animate();
        if (solidZ != before && ++steps == 20)
            atTwenty = solidZ, cubeAtTwenty = transparentZ;
    }
    EXPECT_EQ(steps, 40);
    const std::string step = std::to_string(ZINC).substr(0, 3);
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(steps) + " steps of " + step);
    EXPECT_EQ(transparentZ, -solidZ);
    EXPECT_NEAR(solidZ, cubeFrom, 1e-5);
    EXPECT_NEAR(transparentZ, sphereFrom, 1e-5);
    EXPECT_LESSON_SAYS("masked_blend", "moves the sphere from " + num(sphereFrom) + " to " + num(solidZ) + " and the cube from " +
                                           num(cubeFrom) + " to " + num(transparentZ) + " in " + std::to_string(steps) +
                                           " steps of " + step);
    char end[32];
    snprintf(end, sizeof end, "%.7f", solidZ);
    EXPECT_STREQ(end, "-8.0000019");
    EXPECT_LESSON_SAYS("masked_blend", end);
    // The step has no exact float: the float the program adds is not the number it names.
    EXPECT_NE((double)(float)ZINC, ZINC);
    EXPECT_LESSON_SAYS("masked_blend", "after step " + std::to_string(steps) + " the sphere is at " + std::string(end) + " (" + step +
                                           " has no exact float, and the error adds up)");
    EXPECT_LT(fabsf(atTwenty), 1e-5f);
    EXPECT_LESSON_SAYS("masked_blend", "after step 20");
    // How near to 0 both are then, rounded up to a millionth.
    const double within = ceil(std::max(fabsf(atTwenty), fabsf(cubeAtTwenty)) * 1e6) / 1e6;
    EXPECT_LESSON_SAYS("masked_blend", "Both are at depth " + num(atTwenty) + " (to within " + demo::fixed(within, 6) + ") after step 20");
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
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(320, 200) + " drops to " + demo::str(writes.at(320, 200)) + ", red " +
                                           std::to_string(writes.at(320, 200).r) + ", one face instead of two");
    // The back face that the depth writes drop, turned from the light, added its ambient and
    // emission alone, weighted by the alpha 0.6: the green and blue that the front face leaves.
    const double backFace = (0.2 * 0.2 + 0.3) * 0.6 * 255;
    for (int c : {1, 2})
        EXPECT_EQ(plain.at(320, 200)[c] - writes.at(320, 200)[c], (int)lround(backFace)) << "channel " << c;
    EXPECT_LESSON_SAYS("masked_blend", "(0.3 + 0.2 * 0.2) * 0.6 * 255 = " + demo::fixed(backFace, 2) + ", so " +
                                           std::to_string((int)lround(backFace)) + " [levels](glossary.md#level)");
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
    int atStart = 0, withoutCulling = 0, both = 0, white = 0, whiteNoCulling = 0, whiteInBoth = 0;
    for (size_t i = 0; i < start.pixels.size(); i++) {
        bool a = start.pixels[i] != tested.pixels[i], b = noCulling.pixels[i] != start.pixels[i];
        atStart += a;
        withoutCulling += b;
        both += a && b;
        white += start.pixels[i] == Rgb{255, 255, 255};
        whiteNoCulling += noCulling.pixels[i] == Rgb{255, 255, 255};
        whiteInBoth += start.pixels[i] == Rgb{255, 255, 255} && noCulling.pixels[i] == Rgb{255, 255, 255};
    }
    EXPECT_EQ(atStart, 1548);
    EXPECT_EQ(withoutCulling, 2125);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(white, 370);
    EXPECT_EQ(whiteNoCulling, white) << "no more white without culling";
    EXPECT_EQ(whiteInBoth, white) << "and the same pixels white";
    EXPECT_LESSON_SAYS("smooth_cube", "the same " + std::to_string(whiteInBoth) + " pixels are white at start and without culling.");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(atStart) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(withoutCulling) + " change colour");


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

// How many pixels across a line is, plain (after a): the full pixels of `channel` along row 75,
// where the two lines lie apart. A plain wide line is that many pixels across its minor axis.
int plainWidth(const Image &plain, int channel)
{
    int full = 0;
    for (int x = 0; x < plain.width; x++)
        full += plain.at(x, 75)[channel] == 255;
    return full;
}

// The widths: the program's, and the wide and zero-width experiments', each plain after a.
TEST(SmoothLinesLesson, TheLinesAreAsWideAsTheirFullPixelsAcross)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    int widths[3][2];   // unchanged, wide, zero-width; green and blue
    bool smoothed[3];
    const char *experiment[] = {nullptr, "wide", "zero-width"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(experiment[i] ? experiment[i] : "unchanged");
        START(app, "smooth_lines", experiment[i] ? variant("smooth_lines", experiment[i]) : demo::Options());
        Image start = app.settled();
        Image plain = demo::act(app, "keys a", start);
        widths[i][0] = plainWidth(plain, 1);
        widths[i][1] = plainWidth(plain, 2);
        EXPECT_EQ(widths[i][0], widths[i][1]) << "the green and the blue line alike";
        smoothed[i] = !onlyFullLevels(start);
        // Where the lines cross, in the middle 2 x 2 pixels, the blue, drawn second, is on top.
        int blue = 0;
        for (int y = plain.height / 2 - 1; y <= plain.height / 2; y++)
            for (int x = plain.width / 2 - 1; x <= plain.width / 2; x++)
                blue += plain.at(x, y).b == 255;
        EXPECT_GT(blue, 0);
    }
    EXPECT_EQ(widths[0][0], 3);
    EXPECT_EQ(widths[1][0], 10);
    EXPECT_EQ(widths[2][0], 1);
    EXPECT_TRUE(smoothed[2]) << "the zero width: still smoothed";
    const std::string unchanged = std::to_string(widths[0][0]);
    EXPECT_LESSON_SAYS("smooth_lines", "Two lines " + unchanged + " pixels wide, green and blue, cross at the centre");
    EXPECT_LESSON_SAYS("smooth_lines", "Left: the unchanged program, lines " + unchanged + " pixels wide. Right: " +
                                           std::to_string(widths[1][0]) + " pixels wide.");
    EXPECT_LESSON_SAYS("smooth_lines", "Left: the unchanged program, " + unchanged + " pixels wide. Right: with `glLineWidth(0.0)`, " +
                                           std::to_string(widths[2][0]) + " pixel wide.");
    EXPECT_LESSON_SAYS("smooth_lines", "Both lines come out " + std::to_string(widths[2][0]) + " pixel wide, still smoothed");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "wide"), "lines " + std::to_string(widths[1][0]) + " pixels wide");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "zero-width"),
                        "both lines are " + std::to_string(widths[2][0]) + " pixel wide");
}

// Where a line crosses row `y` (its centre, weighted by `channel`), in window pixels.
double centreAlong(const Image &img, int y, int channel)
{
    double sum = 0, weighted = 0;
    for (int x = 0; x < img.width; x++) {
        sum += img.at(x, y)[channel];
        weighted += (x + 0.5) * img.at(x, y)[channel];
    }
    return weighted / sum;
}

// A line's direction on screen in degrees, anticlockwise from the right, from where it crosses
// two rows 40 pixels above and below the middle one.
double directionOf(const Image &img, int channel)
{
    const int above = img.height / 2 - 40, below = img.height / 2 + 40;
    return atan2(-(below - above), centreAlong(img, below, channel) - centreAlong(img, above, channel)) * 180 / acos(-1.0);
}

// The view: the green line's ends are half a unit left and right of the centre (its corners
// (-0.5, 0.5) and (0.5, -0.5)), so the columns it covers plain are the pixels of one unit; it
// runs at 45 degrees, so a unit is as many pixels up as across; and r turns the two lines.
TEST(SmoothLinesLesson, TheWindowShowsMinusOneToOneAndRTurnsTheLines)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "smooth_lines");
    Image start = app.settled();
    Image plain = demo::act(app, "keys a", start);
    Image again = demo::act(app, "keys a", plain);
    Image turned = demo::act(app, "keys r", again);
    int columns = 0;
    for (int x = 0; x < plain.width; x++) {
        bool green = false;
        for (int y = 0; y < plain.height; y++)
            green = green || plain.at(x, y).g > 0;
        columns += green;
    }
    const double green0 = directionOf(start, 1), blue0 = directionOf(start, 2);
    EXPECT_NEAR(green0, -45, 0.5);
    EXPECT_NEAR(blue0, -135, 0.5);
    // Where the two lines cross: the middle of the window.
    const double cx = (centreAlong(start, start.height / 2 - 40, 1) + centreAlong(start, start.height / 2 + 40, 1)) / 2;
    EXPECT_NEAR(cx, start.width / 2.0, 0.5);
    const double unit = columns;   // pixels for the line's one unit across
    EXPECT_EQ(unit, 100);
    EXPECT_LESSON_SAYS("smooth_lines", "The " + std::to_string(start.width) + " x " + std::to_string(start.height) + " window shows " +
                                           num(-cx / unit, 1) + " to " + num((start.width - cx) / unit, 1) + " both ways");
    // r: each line turned, in opposite senses.
    const long greenTurn = lround(directionOf(turned, 1) - green0), blueTurn = lround(directionOf(turned, 2) - blue0);
    EXPECT_EQ(greenTurn, -blueTurn);
    EXPECT_EQ(blueTurn, 20);
    EXPECT_LESSON_SAYS("smooth_lines", "`r` turns the two lines " + std::to_string(blueTurn) + " degrees each, in opposite senses");
    EXPECT_LESSON_SAYS("smooth_lines", "turned by " + std::to_string(blueTurn) + " degrees each");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("smooth_lines", "turned"),
                        "turned " + std::to_string(blueTurn) + " degrees each in opposite senses");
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
    EXPECT_LESSON_SAYS("smooth_lines", "what colour is pixel " + said(x, y) + " now?");
    EXPECT_LESSON_SAYS("smooth_lines", demo::str(unblended) + ", full green: the fragment is still made, with its coverage of " +
                                           demo::fixed(smooth.g / (double)topLevel(), 2) + " in alpha");
}

// glLineWidth: a width above the range is kept and no error, a width of 0 or less is
// GL_INVALID_VALUE and leaves the width; with MESA_DEBUG=1 Mesa names the error on stderr.
TEST(SmoothLinesLesson, AWidthAboveTheRangeIsKeptAndAZeroWidthIsAnError)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    setenv("MESA_DEBUG", "1", 1);   // before the context, which reads it
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    GLfloat range[2], width, initial;
    glGetFloatv(GL_LINE_WIDTH, &initial);
    EXPECT_EQ(initial, 1.0f);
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
    const GLfloat bads[] = {0.0f, -1.0f};   // a zero width, and one below it
    for (GLfloat bad : bads) {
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
    EXPECT_LESSON_SAYS("smooth_lines", "A width of " + num(bads[0]) + " or less is an error: `glLineWidth(0.0)` sets `GL_INVALID_VALUE` "
                                       "and leaves the width as it was");
    EXPECT_LESSON_SAYS("smooth_lines", "A width of " + num(bads[0]) + " is an error, `GL_INVALID_VALUE`: GL ignores the call and "
                                       "keeps the width it had, its initial " + demo::fixed(initial, 1));
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa prints `" + line + "`");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("smooth_lines", "zero-width"),
                        "glLineWidth(" + demo::fixed(bads[0], 1) + "): an error, GL_INVALID_VALUE, so the width stays " +
                            demo::fixed(initial, 1));
}

// A width between the granularity's steps: llvmpipe draws it as given, a little wider than the
// step below, rather than rounded to a step (GL allows either). The program's green line, drawn
// smoothed and blended at 3.0 and at 3.0 and a half step.
float gLineWidth = 3.0f;
TEST(SmoothLinesLesson, AWidthBetweenTheStepsIsDrawnAsGiven)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto init = [] {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 0);
    };
    auto width = [] { glLineWidth(gLineWidth); };
    auto reshape = [](int w, int h) {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(-1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    };
    auto display = [] {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 1, 0);
        glBegin(GL_LINES);
        glVertex2f(-0.5f, 0.5f);
        glVertex2f(0.5f, -0.5f);
        glEnd();
        glFlush();
    };
    GLfloat granularity = 0;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize, kInProcessSize);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, &granularity);
    ASSERT_GT(granularity, 0.0f);
    gLineWidth = 3.0f;
    Image step = drawInProcess(200, 200, init, width, reshape, display);
    gLineWidth = 3.0f + granularity / 2;
    Image between = drawInProcess(200, 200, init, width, reshape, display);
    gLineWidth = 3.0f;
    const int differ = between.diff(step, 0);
    EXPECT_GT(differ, 0) << "the width between the steps drawn as the step below";
    int wider = 0;   // its soft edges a little brighter
    for (int y = 0; y < step.height; y++)
        for (int x = 0; x < step.width; x++)
            wider += between.at(x, y).g > step.at(x, y).g;
    EXPECT_GT(wider, differ / 2);
    EXPECT_LESSON_SAYS("smooth_lines", "GL promises the widths a step apart, and a width in between may be rounded to one of them, but "
                                       "llvmpipe draws it as given, a little wider than the step below");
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
    EXPECT_LESSON_SAYS("smooth_lines", "Mesa does, on standard error, when the program runs with `MESA_DEBUG=1`: `./demos try` sets it "
                                       "when it shows the program without a display, and on a display `MESA_DEBUG=1 ./demos try "
                                       "smooth_lines zero-width` does:");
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
    std::vector<float> depths;   // the farther of the two from depth 0 after each step
    for (int guard = 0; guard < 1000; guard++) {
        float before = solidZ;
        animate();
        if (solidZ == before)
            break;
        frames.push_back(drawInProcess(500, 500, init, unchanged, reshape, display));
        depths.push_back(std::max(fabsf(solidZ), fabsf(transparentZ)));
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
    ASSERT_GE(crossing, 1);
    EXPECT_LT(depths[crossing - 1], 1e-5f);
    EXPECT_LESSON_SAYS("masked_blend", "only frame " + cross + ", with both at depth " + num(depths[crossing - 1]) +
                                           ", shows them passing through each other");
    // The gallery's animation: one frame each, its caption saying the same.
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.animations.size(), 1u);
    EXPECT_EQ(p.animations[0].count, (int)frames.size());
    EXPECT_CAPTION_SAYS(p.animations[0].caption, "so frames 1 to " + first + " show the start picture, frames " + endFrom +
                                                     " to " + all + " the end one, and only frame " + cross +
                                                     ", both at depth " + num(depths[crossing - 1]) + ",");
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
    EXPECT_CAPTION_SAYS(a.caption, shown);
}

// The lighting numbers of "The maths", as GL has them after the program's init and display:
// the materials it gives (noted on the way), the light, GL's ambient defaults that it leaves,
// the blend factors; and the pixels they make, drawn by the program's functions.
TEST(MaskedBlendLesson, TheLightingNumbersAreTheOnesGLGets)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    materialCalls.clear();
    GLfloat lightModel[4], ambient[4], light[4], shininess;
    GLint src = 0, dst = 0;
    Image start = drawInProcess(500, 500, init, unchanged, reshape, display, [&] {
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, lightModel);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetLightfv(GL_LIGHT0, GL_POSITION, light);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
    });
    auto given = [](GLenum pname) {
        std::vector<std::array<GLfloat, 4>> v;
        for (const MaterialCall &c : materialCalls)
            if (c.pname == pname)
                v.push_back(c.v);
        return v;
    };
    const auto emission = given(GL_EMISSION), diffuse = given(GL_DIFFUSE), specular = given(GL_SPECULAR);
    ASSERT_EQ(emission.size(), 2u) << "the sphere's, then the cube's";
    ASSERT_EQ(diffuse.size(), 2u) << "the sphere's, then the cube's";
    ASSERT_EQ(specular.size(), 1u) << "init's";
    EXPECT_TRUE(given(GL_AMBIENT).empty()) << "the material's ambient colour is GL's";
    const auto &sphereGlow = emission[0], &cubeGlow = emission[1], &sphereColour = diffuse[0], &cubeColour = diffuse[1];
    const double top = topLevel(), alpha = cubeColour[3];
    // Each channel alike: the light model's ambient and the material's.
    for (int c = 1; c < 3; c++) {
        EXPECT_EQ(lightModel[c], lightModel[0]);
        EXPECT_EQ(ambient[c], ambient[0]);
    }
    const double ga = lightModel[0], ma = ambient[0];
    const std::string product = num(ga) + " * " + num(ma);

    // Emission.
    EXPECT_TRUE(sphereGlow[0] == 0 && sphereGlow[1] == 0 && sphereGlow[2] == 0);
    EXPECT_EQ(cubeGlow[1], cubeGlow[2]) << "the cube's green and blue alike";
    EXPECT_LESSON_SAYS("masked_blend", "The sphere's is " + num(sphereGlow[0]) + " (`mat_zero`); the cube's, " +
                                           triple(cubeGlow[0], cubeGlow[1], cubeGlow[2]) + ", adds");
    const double backFace = (ga * ma + cubeGlow[1]) * alpha * top;
    // Worked out after the terms and the blending it uses.
    EXPECT_LESSON_SAYS("masked_blend", "(" + num(cubeGlow[1]) + " + " + product + ") * " + num(alpha) + " * " + num(top) + " = " +
                                           demo::fixed(backFace, 2) + ", so " + std::to_string((int)lround(backFace)) +
                                           " [levels](glossary.md#level)");
    EXPECT_LT(demo::lessonText("masked_blend").find("The cube is blended with"),
              demo::lessonText("masked_blend").find("(" + num(cubeGlow[1]) + " + " + product + ") * " + num(alpha)))
        << "the back face's figure comes before the blending that gives its " << num(alpha);
    // Ambient: the sphere's blue, away from the highlight, is that term alone.
    const Rgb sphere = start.at(265, 240);
    EXPECT_EQ(sphereColour[2], 0) << "no blue in the sphere's diffuse colour";
    EXPECT_EQ(sphere.b, (int)lround(ga * ma * top));
    EXPECT_LESSON_SAYS("masked_blend", "a global ambient light (part of GL's light model, lighting every object), " + num(ga) +
                                           " in each channel unless the program sets it, times the material's ambient colour, " +
                                           num(ma) + " by default. So every surface gets " + product + " = " + num(ga * ma) +
                                           " of its full brightness, lit side or not. The sphere's diffuse colour " +
                                           triple(sphereColour[0], sphereColour[1], sphereColour[2]) +
                                           " has no blue, so away from the highlight its blue is this term alone: at pixel " +
                                           said(265, 240) + " it is " + product + " * " + num(top) + " = " + num(ga * ma * top, 1) +
                                           ", which is " + std::to_string(sphere.b) + " in whole [levels](glossary.md#level)");
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.b) + ": the sphere's diffuse colour " +
                                           triple(sphereColour[0], sphereColour[1], sphereColour[2]) +
                                           " has no blue, and no cube light gets through the depth test there, so blue is "
                                           "the ambient term alone, " + product + " * " + num(top) + " = " + num(ga * ma * top, 1));
    // Specular: white, and the shininess init gives.
    EXPECT_TRUE(specular[0][0] == 1 && specular[0][1] == 1 && specular[0][2] == 1);
    EXPECT_EQ(given(GL_SHININESS).at(0)[0], shininess);
    EXPECT_LESSON_SAYS("masked_blend", "which `init` sets to white with a shininess of " + num(shininess));
    // The light: a direction (w = 0), from the upper right and the viewer's side.
    EXPECT_TRUE(light[0] > 0 && light[1] > 0 && light[2] > 0);
    EXPECT_LESSON_SAYS("masked_blend", "with w = " + num(light[3]) + ", as here, it is a direction");
    EXPECT_LESSON_SAYS("masked_blend", "This light shines from " + triple(light[0], light[1], light[2]) +
                                           ", the upper right and the viewer's side, fixed in");
    // The blend: the cube's alpha for the source, all of the destination.
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_LESSON_SAYS("masked_blend", "new = src * " + num(alpha) + " + dst * " + num(1));
    EXPECT_LESSON_SAYS("masked_blend", "The " + num(alpha) + " is the [alpha](glossary.md#alpha) of the cube's diffuse colour");
    // Red: the cube has none but the ambient term's, so many faces, so many steps of it.
    EXPECT_TRUE(cubeColour[0] == 0 && cubeGlow[0] == 0);
    const double redPerFace = ga * ma * alpha * top;
    const Rgb cube = start.at(320, 200);
    EXPECT_EQ(cube.r, 2 * lround(redPerFace)) << "the front face and the back one";
    EXPECT_LESSON_SAYS("masked_blend", "its only red is the ambient term, " + product + ". Each face that covers a pixel adds " +
                                           product + " * " + num(alpha) + " * " + num(top) + " = " + demo::fixed(redPerFace, 2) +
                                           ", so " + std::to_string(lround(redPerFace)) + " levels of red");
    EXPECT_LESSON_SAYS("masked_blend", "is " + demo::str(cube) + ": red " + std::to_string(cube.r) + ", two faces");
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
    GLdouble projection[16];
    Image start = drawInProcess(200, 200, init, unchanged, reshape, display,
                                [&] { glGetDoublev(GL_PROJECTION_MATRIX, projection); });
    Image noCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    // The far faces' own colours, added over black: what taking culling away adds.
    Image farAlone = drawInProcess(200, 200, init, [] { glCullFace(GL_FRONT); }, reshape, display);
    const int level = topLevel();
    int covered = 0, changed = 0, outline = 0, patch, white = 0, whiteNoCulling = 0;
    for (size_t i = 0; i < far.pixels.size(); i++) {
        bool f = far.pixels[i] == Rgb{255, 255, 255};
        covered += f;
        changed += f && noCulling.pixels[i] != start.pixels[i];
        outline += start.pixels[i] != Rgb{0, 0, 0};
        white += start.pixels[i] == Rgb{level, level, level};
        whiteNoCulling += noCulling.pixels[i] == Rgb{level, level, level};
        EXPECT_TRUE(f || noCulling.pixels[i] == start.pixels[i]) << "a change outside the far faces";
        // Where nothing changes, each channel gained nothing or was at the top already.
        for (int c = 0; c < 3; c++)
            if (f && noCulling.pixels[i] == start.pixels[i]) {
                EXPECT_TRUE(farAlone.pixels[i][c] == 0 || start.pixels[i][c] == level)
                    << "pixel " << i % start.width << ", " << i / start.width << " channel " << c;
            }
    }
    patch = outline - covered;
    EXPECT_EQ(covered, 2128);
    EXPECT_EQ(changed, 2125);
    EXPECT_LESSON_SAYS("smooth_cube", "They cover the other " + std::to_string(covered) + " pixels (" +
                                          std::to_string(outline) + " - " + std::to_string(patch) + ")");
    EXPECT_LESSON_SAYS("smooth_cube", "onto " + std::to_string(patch) + " of the cube's pixels");
    EXPECT_LESSON_SAYS("smooth_cube", "Of those " + std::to_string(covered) + ", " + std::to_string(changed) +
                                          " change colour; in the other " + std::to_string(covered - changed));
    EXPECT_LESSON_SAYS("smooth_cube", "in the other " + std::to_string(covered - changed) +
                                          " what the far face adds rounds to nothing or meets channels already at " +
                                          std::to_string(level) + ". The cube does not wash out to white:");
    EXPECT_EQ(whiteNoCulling, white);

    // The cube as drawCube hands it to GL: its corners' colours and the quads of the index list.
    ASSERT_TRUE(cubeCorners && cubeColours && cubeIndices);
    auto corner = [](int n, int axis) { return cubeCorners[n * 3 + axis]; };
    auto colour = [](int n, int channel) { return cubeColours[n * 4 + channel]; };
    EXPECT_EQ(cubeIndexCount, 6 * 4) << "six quads";
    EXPECT_LESSON_SAYS("smooth_cube", "draws all " + std::to_string(cubeIndexCount) +
                                          " corners of the six quads from the index list, instead of " +
                                          std::to_string(cubeIndexCount) + " `glVertex` and `glColor` calls");
    double alpha = colour(0, 3);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(colour(n, 3), alpha) << "corner " << n;
    EXPECT_LESSON_SAYS("smooth_cube", "with every corner's alpha " + demo::fixed(alpha, 1));
    EXPECT_LESSON_SAYS("smooth_cube", "Inside a face alpha is " + num(alpha) + " and the face's colour is simply added");
    // Which bit of the corner's number each channel is.
    int bitOf[3] = {-1, -1, -1};
    for (int c = 0; c < 3; c++)
        for (int bit = 0; bit < 3; bit++) {
            bool follows = true;
            for (int n = 0; n < 8; n++)
                follows = follows && colour(n, c) == ((n >> bit) & 1);
            if (follows)
                bitOf[c] = bit;
        }
    EXPECT_LESSON_SAYS("smooth_cube", "red is bit " + std::to_string(bitOf[0]) + " of the number, green bit " +
                                          std::to_string(bitOf[1]) + ", blue bit " + std::to_string(bitOf[2]));
    // The two far faces that culling removes: the bottom (every corner at the lowest y) and the
    // back (the lowest z); the red corners on both, on the bottom alone, on the back alone.
    auto quadAt = [&](int axis) {
        float lowest = corner(0, axis);
        for (int n = 0; n < 8; n++)
            lowest = std::min(lowest, corner(n, axis));
        for (int q = 0; q < 6; q++) {
            bool all = true;
            for (int k = 0; k < 4; k++)
                all = all && corner(cubeIndices[q * 4 + k], axis) == lowest;
            if (all)
                return q;
        }
        return -1;
    };
    const int bottom = quadAt(1), back = quadAt(2);
    ASSERT_TRUE(bottom >= 0 && back >= 0);
    auto on = [&](int q, int n) {
        for (int k = 0; k < 4; k++)
            if (cubeIndices[q * 4 + k] == n)
                return true;
        return false;
    };
    int onBoth = -1, bottomOnly = -1, backOnly = -1;
    for (int n = 0; n < 8; n++) {
        if (colour(n, 0) != 1)
            continue;
        if (on(bottom, n) && on(back, n))
            onBoth = n;
        else if (on(bottom, n))
            bottomOnly = n;
        else if (on(back, n))
            backOnly = n;
    }
    ASSERT_TRUE(onBoth >= 0 && bottomOnly >= 0 && backOnly >= 0);
    auto is = [&](int n, int r, int g, int b) { return colour(n, 0) == r && colour(n, 1) == g && colour(n, 2) == b; };
    EXPECT_TRUE(is(onBoth, 1, 0, 0)) << "red";
    EXPECT_TRUE(is(bottomOnly, 1, 0, 1)) << "magenta";
    EXPECT_TRUE(is(backOnly, 1, 1, 0)) << "yellow";
    const Mean s = meanOfCube(start), n = meanOfCube(noCulling);
    EXPECT_GT(n.colour.r - s.colour.r, std::max(n.colour.g - s.colour.g, n.colour.b - s.colour.b)) << "mostly red";
    EXPECT_LESSON_SAYS("smooth_cube", "It mostly gains red: red corner " + std::to_string(onBoth) + " lies on both far faces, magenta corner " +
                                          std::to_string(bottomOnly) + " on the bottom one and yellow corner " +
                                          std::to_string(backOnly) + " on the back one");

    // The depth-tested mode does not change without culling: the depth test hides the far faces.
    polySmooth = 0;
    Image tested = drawInProcess(200, 200, init, unchanged, reshape, display);
    Image testedNoCulling = drawInProcess(200, 200, init, [] { glDisable(GL_CULL_FACE); }, reshape, display);
    polySmooth = 1;
    EXPECT_FALSE(demo::samePicture(tested, start, demo::kTolerance));
    EXPECT_TRUE(demo::samePicture(testedNoCulling, tested, demo::kExact));
    EXPECT_LESSON_SAYS("smooth_cube", "The depth-tested mode does not change, since the depth test hides the far faces");

    // The projection reshape sets, read back from GL: gluPerspective(fovy, aspect, zNear, zFar)
    // is f / aspect, f, (zFar + zNear) / (zNear - zFar) and 2 zFar zNear / (zNear - zFar) on its
    // diagonal and below it, f = 1 / tan(fovy / 2); and the cube's distance, display's shift.
    const double pi = acos(-1.0), f = projection[5];
    const double fovy = 2 * atan(1 / f) * 180 / pi, aspect = f / projection[0];
    const double zNear = projection[14] / (projection[10] - 1), zFar = projection[14] / (projection[10] + 1);
    const double distance = -cubeShift[2];
    EXPECT_TRUE(cubeShift[0] == 0 && cubeShift[1] == 0) << "straight ahead";
    Image window;
    {
        START(app, "smooth_cube");
        window = app.settled();
    }
    const double height = window.height;
    EXPECT_NEAR(aspect, (double)window.width / window.height, 1e-6) << "the window's own aspect";
    EXPECT_LESSON_SAYS("smooth_cube", "matrix moves the cube " + num(distance) + " units in front of the eye");
    EXPECT_LESSON_SAYS("smooth_cube", "`fovy`, " + num(fovy, 2) + " degrees: the field of view");
    EXPECT_LESSON_SAYS("smooth_cube", "how much wider than tall the view is, " + num(aspect, 2) + " in the " +
                                          std::to_string(window.width) + " x " + std::to_string(window.height) + " window");
    // The cube's corners lie at most half its diagonal, sqrt(3) / 2, from its centre.
    EXPECT_TRUE(zNear < distance - sqrt(3) / 2 && distance + sqrt(3) / 2 < zFar);
    EXPECT_LESSON_SAYS("smooth_cube", "`zNear` " + num(zNear, 3) + " and `zFar` " + num(zFar, 3) +
                                          ": the distances from the eye between which things are drawn; the cube, about " +
                                          num(distance) + " away, lies well inside");
    const double top = zNear * tan(fovy / 2 * pi / 180), tall = 2 * distance * top, side = zNear / projection[0];
    EXPECT_NEAR(side, top * aspect, 1e-6);
    EXPECT_LESSON_SAYS("smooth_cube", "zNear * tan(fovy / 2) = " + num(zNear, 3) + " * tan(" + num(fovy / 2, 2) + " degrees) = " +
                                          demo::fixed(top, 3));
    EXPECT_LESSON_SAYS("smooth_cube", "the bottom at -" + demo::fixed(top, 3) + ", and the sides at " +
                                          demo::fixed(side / aspect, 3) + " * aspect either way");
    EXPECT_LESSON_SAYS("smooth_cube", "the cube's centre, " + num(distance) + " away, the view is 2 * " + num(distance) + " * " +
                                          demo::fixed(top, 3) + " = " + demo::fixed(tall, 2) + " units tall");
    EXPECT_LESSON_SAYS("smooth_cube", std::to_string(window.height) + " pixels of height give " + demo::fixed(height / tall, 1) +
                                          " pixels a unit");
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
    EXPECT_TRUE(patchX > start.width / 2 && patchY < start.height / 2) << "the upper right";
    EXPECT_TRUE(lowX < start.width / 2 && lowY > start.height / 2) << "the lower left";
    EXPECT_GT(p0.r + p0.g + p0.b, p1.r + p1.g + p1.b) << "brighter with the far face";
    EXPECT_LESSON_SAYS("smooth_cube", "Pixel " + said(patchX, patchY) + " lies in the bright patch at the upper right, pixel " +
                                          said(lowX, lowY) + " at the lower left");
    EXPECT_LESSON_SAYS("smooth_cube", "Without culling, what becomes of pixel " + said(lowX, lowY) + "?");
    EXPECT_LESSON_SAYS("smooth_cube", "stays " + demo::str(low));
    // No culling: the bottom face adds red and blue, no green.
    const Rgb u = unculled.at(lowX, lowY);
    EXPECT_GT(u.r, low.r);
    EXPECT_GT(u.b, low.b);
    EXPECT_EQ(u.g, low.g);
    EXPECT_LESSON_SAYS("smooth_cube", demo::str(u) + ": the far face behind it");
    // The experiment's two pixels: in front of the back face, yellower (red and green gained);
    // in front of the bottom face, pinker (red and blue gained).
    const Rgb left0 = start.at(75, 100), left1 = unculled.at(75, 100), low0 = start.at(90, 120), low1 = unculled.at(90, 120);
    EXPECT_TRUE(left1.r > left0.r && left1.g > left0.g && left1.b == left0.b) << demo::str(left0) << " to " << demo::str(left1);
    EXPECT_TRUE(low1.r > low0.r && low1.g == low0.g && low1.b > low0.b) << demo::str(low0) << " to " << demo::str(low1);
    EXPECT_LESSON_SAYS("smooth_cube", "turns a brighter yellow: " + said(75, 100) + " goes from " + demo::str(left0) + " to " +
                                          demo::str(left1) + ". The lower part, in front of the bottom face, turns pink: " +
                                          said(90, 120) + " goes from " + demo::str(low0) + " to " + demo::str(low1));
    // 400 x 200: the same cube, centred; the aspect widens the view and the height stays.
    Mean w = meanOfCube(wide);
    EXPECT_EQ(w.pixels, meanOfCube(start).pixels);
    EXPECT_TRUE(demo::containsAt(wide, start, 100, 0, demo::kSameState));
    EXPECT_LESSON_SAYS("smooth_cube", "The same size, " + std::to_string(w.pixels) + " pixels, in the middle");
    EXPECT_EQ(wide.height, start.height);
    EXPECT_LESSON_SAYS("smooth_cube", "Make the window " + std::to_string(wide.width) + " pixels wide and " +
                                          std::to_string(wide.height) + " tall");
    EXPECT_LESSON_SAYS("smooth_cube", "aspect becomes " + num((double)wide.width / wide.height) +
                                          ", which widens the view, while `fovy` still spans the same " +
                                          std::to_string(wide.height) + " pixels of");
}

// ---- The core-profile twins

// Each twin's context, as the trace of its run shows it asked for: the version and the core
// profile the lesson names ("with OpenGL 3.3 core"), read from the context's attribute list.
TEST(BlendingTwinLessons, EachTwinAsksForTheCoreProfileVersionItsLessonNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    for (const char *name : {"smooth_lines", "masked_blend", "smooth_cube", "blend_order"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.twin.empty()) << name << " has no twin line in programs.txt";
        std::vector<demo::Call> calls =
            demo::traceRun(name, [](demo::App &) {}, demo::Options{.executable = demo::programPath(p.twin)});
        std::vector<demo::Call> made = demo::callsNamed(calls, "glXCreateContextAttribsARB");
        ASSERT_EQ(made.size(), 1u) << p.twin << " made " << made.size() << " contexts with attributes";
        const std::string &attribs = made[0].text;
        std::smatch major, minor;
        ASSERT_TRUE(std::regex_search(attribs, major, std::regex(R"(GLX_CONTEXT_MAJOR_VERSION_ARB, (\d+))")) &&
                    std::regex_search(attribs, minor, std::regex(R"(GLX_CONTEXT_MINOR_VERSION_ARB, (\d+))")))
            << p.twin << " asked for no version: " << attribs;
        EXPECT_NE(attribs.find("GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB"), std::string::npos)
            << p.twin << " asked for no core profile: " << attribs;
        EXPECT_LESSON_SAYS(name, "with OpenGL " + major[1].str() + "." + minor[1].str() + " core");
    }
}

} // namespace
