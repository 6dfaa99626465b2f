// The experiments do what they are said to: each program built with one of its patches
// (experiments/NAME/EXP.patch) is driven and its picture or report checked for the effect,
// where the effect is a difference against the unchanged program given the same input. Every
// patch has its cases, its try line in programs.txt and its gallery picture, and applies
// exactly to the current sources.
#include "actions.h"
#include "checks.h"
#include "gallery.h"
#include "lessons.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using demo::Image;
using demo::Rgb;

// What a run gave: the start picture, the picture after the actions and what was printed after
// the start.
struct Outcome {
    Image start, after;
    std::string report;
};

// The program, or its variant with the experiment's patch, driven through `actions` from its start.
Outcome drive(const std::string &program, const std::string &experiment, const std::string &actions)
{
    Outcome r;
    demo::Options o;
    if (!experiment.empty())
        o.executable = demo::experimentPath(program, experiment);
    for (const demo::Experiment &e : demo::program(program).experiments)
        if (e.name == experiment && e.glErrors)   // the GL error it makes is its point: Mesa is not to report it
            o.env.push_back("MESA_DEBUG=silent");
    demo::App app(program, demo::launch(program, o));
    if (!app.ready()) {
        ADD_FAILURE() << program << (experiment.empty() ? "" : " with " + experiment) << " showed no picture: "
                      << app.errors();
        return r;
    }
    r.start = app.settled();
    size_t printed = app.output().size();
    r.after = actions.empty() ? r.start : demo::act(app, actions, r.start);
    r.report = app.output().substr(printed);
    demo::expectCleanEscape(app);
    return r;
}

// The names of each hit record in a report, one string per record ("1 1", "2").
std::vector<std::string> hitNames(const std::string &report)
{
    std::vector<std::string> records;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        for (const char *label : {"the name is ", "names are "}) {
            size_t at = line.find(label);
            if (at == std::string::npos)
                continue;
            std::string names = line.substr(at + strlen(label));
            while (!names.empty() && names.back() == ' ')
                names.pop_back();
            records.push_back(names);
        }
    }
    return records;
}

// Horizontal neighbours differing by more than `step` levels in a channel: hard edges. An
// antialiased edge spreads its step over a few pixels and has far fewer of them.
int hardSteps(const Image &img, int step)
{
    int n = 0;
    for (int y = 0; y < img.height; y++)
        for (int x = 1; x < img.width; x++)
            if (demo::channelDifference(img.at(x - 1, y), img.at(x, y)) > step)
                n++;
    return n;
}
// The same between vertical neighbours: the stairs of edges that run across.
int hardStepsUp(const Image &img, int step)
{
    int n = 0;
    for (int y = 1; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (demo::channelDifference(img.at(x, y - 1), img.at(x, y)) > step)
                n++;
    return n;
}
// A step that no mixture of neighbouring colours in an antialiased picture makes often.
constexpr int kHardStep = 80;

// The mean place of the pixels of colour `c`, from the top-left; (-1, -1) where there are none.
std::pair<int, int> whereIs(const Image &img, Rgb c)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (img.at(x, y) == c)
                sx += x, sy += y, n++;
    return n ? std::pair<int, int>{(int)(sx / n), (int)(sy / n)} : std::pair<int, int>{-1, -1};
}

// The mean of each channel over the pixels that are not black.
Rgb meanOfLit(const Image &img)
{
    long sum[3] = {0, 0, 0}, n = 0;
    for (const Rgb &p : img.pixels)
        if (p != Rgb{0, 0, 0}) {
            for (int c = 0; c < 3; c++)
                sum[c] += p[c];
            n++;
        }
    return n ? Rgb{(int)(sum[0] / n), (int)(sum[1] / n), (int)(sum[2] / n)} : Rgb{0, 0, 0};
}

// The green of row y from x0 to x1: the number of full-green pixels (within kTolerance of 255)
// and of faded ones (some green, less than full).
struct Crossing {
    int full = 0, faded = 0;
};
Crossing greenAcross(const Image &img, int y, int x0, int x1)
{
    Crossing c;
    for (int x = x0; x < x1; x++) {
        int g = img.at(x, y).g;
        if (g >= 255 - demo::kTolerance)
            c.full++;
        else if (g > demo::kTolerance)
            c.faded++;
    }
    return c;
}

struct ExperimentCase {
    const char *tag;          // the case's name: the experiment, and what it is checked at
    const char *program, *experiment;
    const char *actions;      // given to the variant and, where `unchanged` is set, to the program
    const char *unchanged;    // the unchanged program's actions, or nullptr when the effect needs none
    void (*check)(const Outcome &variant, const Outcome &unchanged);
};

void PrintTo(const ExperimentCase &c, std::ostream *os) { *os << c.program << " " << c.tag; }

// board_pick's squares at 100 x 100: the centre one and the one below it.
constexpr int kCentre[2] = {50, 50}, kBelowCentre[2] = {50, 83};
// The press in the centre that the no-row-name case makes and the lesson's command gives.
constexpr const char *kNoRowNamePress = "click 1 50 50";
// A square's blue after one step: 1/3.
constexpr int kSteppedBlue = 85;

void centreAloneStepped(const Outcome &v, const Outcome &u)
{
    EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"1 1"})) << v.report;
    EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1 0", "1 1"})) << u.report;
    Image pic = v.after.scaled(100, 100);
    EXPECT_TRUE(demo::colourAt(pic, kCentre[0], kCentre[1], Rgb{85, 85, kSteppedBlue}));
    EXPECT_TRUE(demo::colourAt(pic, kBelowCentre[0], kBelowCentre[1], Rgb{85, 0, 0}));
}

const ExperimentCase kCases[] = {
    // The pick matrix multiplied after glOrtho: the pick region misses the view, so no hits.
    {"pick_after_ortho", "overlap_pick", "pick-after-ortho", "click 1 100 100; prints", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_NE(v.report.find("hits = 0"), std::string::npos) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1", "2", "3"})) << u.report;
     }},
    // The rectangles drawn far to near: the same three records, in drawing order, the farthest first.
    {"far_first", "overlap_pick", "far-first", "click 1 100 100; prints", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"3", "2", "1"})) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1", "2", "3"})) << u.report;
     }},
    // A selection buffer too small for the three records: glRenderMode returns -1.
    {"small_buffer", "overlap_pick", "small-buffer", "click 1 100 100; prints", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_NE(v.report.find("hits = -1"), std::string::npos) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1", "2", "3"})) << u.report;
     }},
    // No glPushName(0): the column's glLoadName fails on the empty stack, the record holds the row
    // alone, and the square of column 2 (the last loaded name stays 2), row 0 is stepped.
    {"no_push_name", "board_pick", "no-push-name", "click 1 50 16", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"2"})) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1 2"})) << u.report;
         EXPECT_TRUE(demo::colourAt(v.after, 83, 83, Rgb{170, 0, kSteppedBlue}));
     }},
    // No push and pop around each pass: the passes move by running sums of the table, which add
    // up to nothing, so the picture differs slightly and stays in place.
    {"no_push_pop", "jitter_ortho", "no-push-pop", "", "",
     [](const Outcome &v, const Outcome &u) {
         int d = v.after.diff(u.after, 0);
         EXPECT_GT(d, 0);
         EXPECT_LT(d, v.after.width * v.after.height / 10);
     }},
    // Colour material enabled first: white in the ambient too; the centre 211 against 170.
    {"enable_first", "material_mouse", "enable-first", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.start, 250, 250, Rgb{211, 211, 211}));
         EXPECT_TRUE(demo::colourAt(u.start, 250, 250, Rgb{170, 170, 170}));
     }},
    // A directional light from behind after six presses: black, the ambient grey and the marker alone.
    {"directional", "orbit_light", "directional", "click 1 250 250 6", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_EQ(v.after.distinctColours(), 3);
         EXPECT_GT(v.after.count([](Rgb p) { return p == Rgb{10, 10, 10}; }), 40000);
         EXPECT_EQ(v.after.count([](Rgb p) { return p.r > 40; }), 0);
         EXPECT_GT(u.after.count([](Rgb p) { return p.r > 40; }), 1000);   // measured 4322
     }},
    // A zero width refused (GL_INVALID_VALUE): the lines keep the initial width 1.0.
    {"zero_width", "smooth_lines", "zero-width", "", "",
     [](const Outcome &v, const Outcome &u) {
         Crossing thin = greenAcross(v.after, 70, 40, 100), normal = greenAcross(u.after, 70, 40, 100);
         EXPECT_EQ(thin.full, 1);
         EXPECT_EQ(normal.full, 3);
         EXPECT_EQ(v.report, u.report);
     }},
    {"pick_1x1", "overlap_pick", "pick-1x1", "click 1 152 100; prints", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"2"})) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1", "2"})) << u.report;
     }},
    // Two pixels above the line below the centre square, in the 100 x 100 window and in the
    // 104 x 100 one that Windows gives (the board stretches with the window).
    {"pick_1x1", "board_pick", "pick-1x1", "click 1 50 65", "", centreAloneStepped},
    {"pick_1x1_104_wide", "board_pick", "pick-1x1", "resize 104 100; click 1 50 65", "", centreAloneStepped},
    {"no_row_name", "board_pick", "no-row-name", kNoRowNamePress, "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_LESSON_SAYS("board_pick", std::string("./demos try board_pick no-row-name ") + kNoRowNamePress);
         EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"1"})) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1 1"})) << u.report;
         EXPECT_TRUE(demo::colourAt(v.after, kBelowCentre[0], kBelowCentre[1], Rgb{85, 0, kSteppedBlue}));
         EXPECT_TRUE(demo::colourAt(v.after, kCentre[0], kCentre[1], Rgb{85, 85, 0}));
     }},
    // One pass: a few flat colours, against the eight passes' many mixtures at the edges.
    {"one_pass", "jitter_persp", "one-pass", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_LT(v.after.distinctColours() * 4, u.after.distinctColours());
     }},
    // The eye moved around the focus: the solids off the focus plane lose their hard edges.
    {"depth_of_field", "jitter_persp", "depth-of-field", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_LT(hardSteps(v.after, kHardStep) * 10, hardSteps(u.after, kHardStep) * 6)
             << v.after.saveArtifact(demo::artifactTag("variant"));
     }},
    // Ghosts several pixels apart: hardly a hard edge left anywhere.
    {"wide_jitter", "jitter_ortho", "wide-jitter", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_LT(hardSteps(v.after, kHardStep) * 10, hardSteps(u.after, kHardStep))
             << v.after.saveArtifact(demo::artifactTag("variant"));
     }},
    // Row 70 crosses the green line near x = 70 (the blue one crosses it near x = 130).
    {"wide", "smooth_lines", "wide", "", "",
     [](const Outcome &v, const Outcome &u) {
         Crossing wide = greenAcross(v.after, 70, 40, 100), narrow = greenAcross(u.after, 70, 40, 100);
         EXPECT_GE(wide.full, 12);
         EXPECT_EQ(wide.faded, 2);
         EXPECT_EQ(narrow.full, 3);
         EXPECT_EQ(narrow.faded, 2);
     }},
    {"no_blend", "smooth_lines", "no-blend", "", "",
     [](const Outcome &v, const Outcome &u) {
         Crossing solid = greenAcross(v.after, 70, 40, 100), soft = greenAcross(u.after, 70, 40, 100);
         EXPECT_EQ(solid.full, soft.full + soft.faded);
         EXPECT_EQ(solid.faded, 0);
         EXPECT_EQ(v.after.distinctColours(), 3) << v.after.saveArtifact(demo::artifactTag("variant"));
     }},
    // masked_blend at 500 x 500: (320, 200) is the cube alone, (240, 300) the sphere alone.
    {"depth_writes", "masked_blend", "depth-writes", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_LT(v.after.at(320, 200).g + 30, u.after.at(320, 200).g);
         EXPECT_TRUE(demo::colourAt(v.after, 240, 300, u.after.at(240, 300)));
     }},
    // The far face culled: the smoothed start is the depth-tested picture that t gives.
    {"rewound_quad", "smooth_cube", "rewound-quad", "", "keys t",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::samePicture(v.after, u.after));
         EXPECT_GT(v.after.diff(u.start), 500) << "the bright patch of the unchanged start is still there";
     }},
    {"no_culling", "smooth_cube", "no-culling", "", "",
     [](const Outcome &v, const Outcome &u) {
         Rgb washed = meanOfLit(v.after), plain = meanOfLit(u.after);
         EXPECT_GT(washed.r + washed.g + washed.b, plain.r + plain.g + plain.b + 45)
             << demo::str(washed) << " against " << demo::str(plain);
         for (int c = 0; c < 3; c++)
             EXPECT_GE(washed[c], plain[c]) << "channel " << c;
     }},
    // The overlap at (100, 100); the resize after t is a barrier: t has been taken.
    {"additive", "blend_order", "additive", "keys t; resize 201 200", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.start, 100, 100, Rgb{255, 255, 255}));
         EXPECT_TRUE(demo::colourAt(v.after, 100, 100, Rgb{255, 255, 255}));
         EXPECT_TRUE(demo::colourAt(u.after, 100, 100, Rgb{191, 239, 48}));
     }},
    {"opaque", "blend_order", "opaque", "keys t", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.start, 100, 100, Rgb{0, 255, 255}));
         EXPECT_TRUE(demo::colourAt(v.after, 100, 100, Rgb{255, 255, 0}));
         EXPECT_TRUE(demo::colourAt(u.after, 100, 100, Rgb{191, 239, 48}));
     }},
    // A left press, then a resize as a barrier; the sphere's centre stays grey.
    {"no_colour_material", "material_mouse", "no-colour-material", "click 1 250 250; resize 501 500", "",
     [](const Outcome &v, const Outcome &u) {
         Rgb grey = v.after.at(250, 250), red = u.after.at(250, 250);
         EXPECT_TRUE(demo::colourAt(v.start, 250, 250, grey));
         EXPECT_LE(demo::channelDifference(grey, Rgb{grey.g, grey.g, grey.g}), demo::kTolerance) << demo::str(grey);
         EXPECT_GT(red.r, red.g + 10) << demo::str(red);
     }},
    // Three presses: only the marker moves, against a torus shaded anew.
    {"fixed_light", "orbit_light", "fixed-light", "click 1 250 250 3", "",
     [](const Outcome &v, const Outcome &u) {
         int moved = v.after.diff(v.start), reshaded = u.after.diff(u.start);
         EXPECT_GT(moved, 0);
         EXPECT_LT(moved, 1000) << v.after.saveArtifact(demo::artifactTag("variant"));
         EXPECT_GT(reshaded, 20000);
     }},
    {"colour_outside", "list_row", "colour-outside", "reshape 649 50; until 6 31 0 255 0", nullptr,
     [](const Outcome &v, const Outcome &) {
         EXPECT_EQ(v.after.count([](Rgb p) { return p.r > demo::kTolerance; }), 0);
         EXPECT_GT(v.after.count([](Rgb p) { return p == Rgb{0, 255, 0}; }), 1000);
     }},
    {"flat", "shaded_triangle", "flat", "", nullptr,
     [](const Outcome &v, const Outcome &) {
         EXPECT_EQ(v.after.distinctColours(), 2);
         EXPECT_GT(v.after.count([](Rgb p) { return p == Rgb{0, 0, 255}; }), 10000);
     }},

    // ---- The lessons' exercises, each model answer's effect.
    // The top corner white: the centroid a third of each corner's colour.
    {"white_corner", "shaded_triangle", "white-corner", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.after, 194, 305, Rgb{170, 170, 85}));
         EXPECT_TRUE(demo::colourAt(u.after, 194, 305, Rgb{85, 85, 85}));
     }},
    // A colour between the list's calls and the line: the triangles red, the line blue to the edge.
    {"blue_line", "list_row", "blue-line", "reshape 649 50; until 6 31 255 0 0", nullptr,
     [](const Outcome &v, const Outcome &) {
         const Image &img = v.after;
         EXPECT_TRUE(demo::colourAt(img, 6, 31, Rgb{255, 0, 0}));
         EXPECT_GT(img.count([](Rgb p) { return p == Rgb{0, 0, 255}; }), 640 - 375) << "the line, from pixel 375 to the edge";
         EXPECT_EQ(img.count([](Rgb p) { return p.r > demo::kTolerance && p.b > demo::kTolerance; }), 0);
         EXPECT_TRUE(img.at(img.width - 1, 24) == (Rgb{0, 0, 255}) || img.at(img.width - 1, 25) == (Rgb{0, 0, 255}));
     }},
    // Alpha 0.5: the overlap an evener mix, the one drawn second still the larger share.
    {"half_alpha", "blend_order", "half-alpha", "keys t; resize 201 200", "",
     [](const Outcome &v, const Outcome &) {
         EXPECT_TRUE(demo::colourAt(v.start, 100, 100, Rgb{64, 192, 128}));
         EXPECT_TRUE(demo::colourAt(v.after, 100, 100, Rgb{128, 192, 64}));
     }},
    // Lines 5 wide: five full pixels across row 75, two faded ones either side.
    {"five_wide", "smooth_lines", "five-wide", "", "",
     [](const Outcome &v, const Outcome &u) {
         Crossing wide = greenAcross(v.after, 75, 60, 90), narrow = greenAcross(u.after, 75, 60, 90);
         EXPECT_EQ(wide.full, 5);
         EXPECT_EQ(wide.faded, 4);
         EXPECT_EQ(narrow.full, 3);
         EXPECT_EQ(narrow.faded, 2);
     }},
    // The cube's alpha halved: the cube alone over black adds half as much.
    {"fainter_cube", "masked_blend", "fainter-cube", "", "",
     [](const Outcome &v, const Outcome &u) {
         Rgb faint = v.after.at(320, 200), full = u.after.at(320, 200);
         EXPECT_NEAR(2 * faint.g, full.g, 4) << demo::str(faint) << " against " << demo::str(full);
         EXPECT_NEAR(2 * faint.r, full.r, 2) << demo::str(faint) << " against " << demo::str(full);
         EXPECT_TRUE(demo::colourAt(v.after, 240, 300, u.after.at(240, 300))) << "the sphere alone";
     }},
    // The front faces culled: two far faces show inside the outline; the third, the rewound
    // quad, is culled with the near ones. The two never overlap, so t changes nothing; the
    // unchanged program is shown depth-tested, its near faces.
    {"cull_front", "smooth_cube", "cull-front", "", "keys t",
     [](const Outcome &v, const Outcome &u) {
         auto lit = [](const Image &img) { return img.count([](Rgb p) { return p != Rgb{0, 0, 0}; }); };
         EXPECT_LT(lit(v.after), lit(u.after) * 3 / 4);
         EXPECT_GT(lit(v.after), lit(u.after) / 3);
         EXPECT_GT(v.after.diff(u.after), lit(u.after) / 2);
     }},
    // Shininess 100: the centre pixel, off the highlight's peak, loses the highlight's share.
    {"sharper_highlight", "material_mouse", "sharper-highlight", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.start, 250, 250, Rgb{157, 157, 157}));
         EXPECT_TRUE(demo::colourAt(u.start, 250, 250, Rgb{170, 170, 170}));
     }},
    // Turned about y, three presses: the marker right of the torus, not below it.
    {"turn_about_y", "orbit_light", "turn-about-y", "click 1 250 250 3", "",
     [](const Outcome &v, const Outcome &u) {
         auto [vx, vy] = whereIs(v.after, Rgb{0, 255, 255});
         auto [ux, uy] = whereIs(u.after, Rgb{0, 255, 255});
         EXPECT_GT(vx, 400);
         EXPECT_NEAR(vy, 250, 20);
         EXPECT_NEAR(ux, 250, 20);
         EXPECT_GT(uy, 400);
     }},
    // Four passes: the same brightness, fewer shades than eight.
    {"four_passes", "jitter_persp", "four-passes", "", "",
     [](const Outcome &v, const Outcome &u) {
         Rgb four = meanOfLit(v.after), eight = meanOfLit(u.after);
         EXPECT_LE(demo::channelDifference(four, eight), 3) << demo::str(four) << " against " << demo::str(eight);
         EXPECT_LT(v.after.distinctColours(), u.after.distinctColours());
     }},
    // Jitter across only: the edges that run across keep their stairs.
    {"across_only", "jitter_ortho", "across-only", "", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_GT(hardStepsUp(v.after, kHardStep) * 4, hardStepsUp(u.after, kHardStep) * 5)
             << v.after.saveArtifact(demo::artifactTag("variant"));
         EXPECT_LT(hardSteps(v.after, kHardStep), 2 * hardSteps(u.after, kHardStep));
     }},
    {"names_ten", "overlap_pick", "names-ten", "click 1 100 100; prints", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_EQ(hitNames(v.report), (std::vector<std::string>{"10", "20", "30"})) << v.report;
         EXPECT_EQ(hitNames(u.report), (std::vector<std::string>{"1", "2", "3"})) << u.report;
     }},
    // Two steps a pick: the centre square's blue at its second step at once.
    {"double_step", "board_pick", "double-step", "click 1 50 50", "",
     [](const Outcome &v, const Outcome &u) {
         EXPECT_TRUE(demo::colourAt(v.after.scaled(100, 100), kCentre[0], kCentre[1], Rgb{85, 85, 2 * kSteppedBlue}));
         EXPECT_TRUE(demo::colourAt(u.after.scaled(100, 100), kCentre[0], kCentre[1], Rgb{85, 85, kSteppedBlue}));
     }},
};

class Experiment : public ::testing::TestWithParam<ExperimentCase> {};

TEST_P(Experiment, ShowsItsEffect)
{
    const ExperimentCase &c = GetParam();
    SKIP_WHERE_THE_GL_CANNOT_SHOW(c.program);
    Outcome variant = drive(c.program, c.experiment, c.actions), unchanged;
    ASSERT_FALSE(variant.after.empty()) << "no picture of " << c.program << " with " << c.experiment;
    if (c.unchanged) {
        unchanged = drive(c.program, "", *c.unchanged ? c.unchanged : c.actions);
        ASSERT_FALSE(unchanged.after.empty()) << "no picture of the unchanged " << c.program;
    }
    c.check(variant, unchanged);
    if (HasFailure()) {
        variant.after.saveArtifact(demo::artifactTag("variant"));
        unchanged.after.saveArtifact(demo::artifactTag("unchanged"));
    }
}

INSTANTIATE_TEST_SUITE_P(Patches, Experiment, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExperimentCase> &i) {
                             return std::string(i.param.program) + "_" + i.param.tag;
                         });

// list_row with glLoadIdentity: every redraw, after a reshape or an expose, draws the same row.
// Each expose first fills the window, so the redraw that follows shows as a change.
TEST(ExperimentRedraws, ListRowWithLoadIdentityDrawsTheSameRowEveryTime)
{
    demo::Options o;
    o.executable = demo::experimentPath("list_row", "load-identity");
    START(app, "list_row", o);
    Image first = demo::act(app, "reshape 649 50; until 6 31 255 0 0", app.settled());
    const Rgb fill{1, 2, 3};   // a colour list_row never draws
    for (int i = 0; i < 2; i++) {
        app.fill(fill, true);
        Image again = app.waitPicture([&](const Image &img) { return img.count([&](Rgb p) { return p == fill; }) == 0; },
                                      "a redraw over the filled window");
        EXPECT_TRUE(demo::samePicture(again, first, demo::kExact)) << "expose " << i + 1;
    }
    demo::expectCleanEscape(app);
}

// masked_blend with the sphere drawn last: a changes nothing you can see. The window is filled
// (without a redraw) before a, so the picture once the run has ended (the program is idle again)
// is one of its frames, the last, with the cube in front: it must be the start picture; and so
// must a redraw asked for then.
TEST(ExperimentRedraws, MaskedBlendWithTheSphereLastShowsNoChangeInARun)
{
    demo::Options o;
    o.executable = demo::experimentPath("masked_blend", "sphere-last");
    START(app, "masked_blend", o);
    Image start = app.settled();
    const Rgb fill{1, 2, 3};   // a colour masked_blend never draws
    auto redrawn = [&](const Image &img) { return img.count([&](Rgb p) { return p == fill; }) == 0; };
    app.fill(fill, false);
    app.key('a');
    ASSERT_TRUE(app.idle()) << "the run did not end";
    Image last = app.settled();
    EXPECT_TRUE(demo::pictureHolds(last, redrawn(last), "no frame of the run came: a did not start it"));
    EXPECT_TRUE(demo::samePicture(last, start, demo::kExact));
    app.fill(fill, true);
    EXPECT_TRUE(demo::samePicture(app.waitPicture(redrawn, "a redraw after the run"), start, demo::kExact));
    demo::expectCleanEscape(app);
}

// ---- The table against the patches, programs.txt and the gallery.

// Every experiments/NAME/EXP.patch, as "NAME EXP".
std::set<std::string> patches()
{
    std::set<std::string> found;
    std::string root = demo::sourceDir() + "/experiments";
    for (const std::string &name : demo::programNames())
        for (const std::string &f : demo::filesIn(root + "/" + name, ".patch"))
            found.insert(name + " " + f.substr(0, f.size() - 6));
    return found;
}

TEST(ExperimentTable, EveryPatchHasACaseATryLineAndAPictureAndEachOfThoseAPatch)
{
    std::set<std::string> have = patches(), cased, tried;
    EXPECT_FALSE(have.empty()) << "no patches under " << demo::sourceDir() << "/experiments";
    for (const ExperimentCase &c : kCases)
        cased.insert(std::string(c.program) + " " + c.experiment);
    cased.insert("list_row load-identity");   // the tests above
    cased.insert("masked_blend sphere-last");
    for (const demo::Program &p : demo::programs())
        for (const demo::Experiment &e : p.experiments) {
            tried.insert(p.name + " " + e.name);
            EXPECT_TRUE(std::ifstream(demo::sourceDir() + "/docs/gallery/" + p.name + "-try-" + e.name + ".png").good())
                << "docs/gallery/" << p.name << "-try-" << e.name << ".png is missing; ./demos gallery makes it";
        }
    for (const std::string &p : have) {
        EXPECT_TRUE(cased.count(p)) << "the patch of " << p << " has no case in experiment_test.cpp";
        EXPECT_TRUE(tried.count(p)) << "the patch of " << p << " has no try line in programs.txt";
    }
    for (const std::string &c : cased)
        EXPECT_TRUE(have.count(c)) << "experiment_test.cpp has a case for " << c << ", which has no patch";
    for (const std::string &t : tried)
        EXPECT_TRUE(have.count(t)) << "programs.txt tries " << t << ", which has no patch";
}

// Each patch starts with its one-line summary, then a blank line and why, before the diff,
// and applies exactly (no fuzz) to the sources as they are now.
TEST(ExperimentTable, EveryPatchHasASummaryAndAppliesToTheSources)
{
    for (const std::string &p : patches()) {
        std::string name = p.substr(0, p.find(' ')), exp = p.substr(p.find(' ') + 1);
        std::string path = demo::sourceDir() + "/experiments/" + name + "/" + exp + ".patch";
        std::string text = demo::readFile(path);
        size_t diff = text.find("\n--- a/");
        EXPECT_NE(diff, std::string::npos) << path << " holds no unified diff";
        std::string head = text.substr(0, text.find('\n'));
        EXPECT_TRUE(!head.empty() && head.find("--- ") != 0 && text.find("\n\n") < diff)
            << path << " does not begin with a one-line summary and a blank line";
        std::string cmd = "patch -p1 --dry-run --fuzz=0 --forward --batch --silent -d " +
                          demo::shellWord(demo::sourceDir()) + " -i " + demo::shellWord(path) + " 2>&1";
        FILE *f = popen(cmd.c_str(), "r");
        ASSERT_TRUE(f);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, f))
            out += buf;
        EXPECT_EQ(pclose(f), 0) << "experiments/" << name << "/" << exp << ".patch no longer applies:\n" << out;
    }
}

// The gallery's experiment pictures are what the variants draw now.
class ExperimentPicture : public ::testing::TestWithParam<std::string> {};

TEST_P(ExperimentPicture, CommittedPicturesAreCurrent)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    for (const demo::Experiment &e : p.experiments) {
        // Captured as the gallery captures them, the accumulation programs with their sums in
        // memory: the gallery test compares the window's own accumulation with those already.
        std::string problem;
        demo::Options o;
        o.env = {"DEMO_ACCUM=memory"};
        demo::Shot s = demo::shootExperiment(p, e, o, &problem);
        EXPECT_EQ(problem, "");
        demo::Image committed;
        std::string path = demo::sourceDir() + "/docs/gallery/" + s.file;
        if (!committed.load(path)) {
            ADD_FAILURE() << path << " is missing; ./demos gallery makes it";
            continue;
        }
        EXPECT_TRUE(demo::resemblesGalleryPicture(s.image, committed)) << s.file << "; ./demos gallery regenerates it";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ExperimentPicture, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
