// The core-profile twins (core/, the "twin" lines of programs.txt): each twin, driven through
// its original's gallery pictures, draws what the original draws there, within the allowance
// named for it below, prints the same reports on the way, writes nothing to standard error
// (so no GL error: every program runs with MESA_DEBUG=1) and ends on Esc; and it does the same
// in windows of other shapes, in every frame of a drawn animation, for presses all over a
// picking program's window, and with its shaders compiled as OpenGL ES 3.00.
#include "checks.h"
#include "actions.h"
#include "gallery.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// How far a twin's pictures may stray from its original's, and why. `levels`: the largest
// channel difference a pixel may show without counting; `per10000`: how many pixels in 10000
// of the picture may count. A pixel that counts must also be an edge mixture: each channel
// within the range it takes in the pixel's 3 x 3 neighbourhood in the original's picture (as
// the gallery comparison has it). Where the twin does the same sums in the same order as the
// GL does for the original, both numbers are 0.
struct Allowance {
    int levels;
    int per10000;
    const char *why;
};

const std::map<std::string, Allowance> kAllowance = {
    // The same corners through the same single-precision matrix, interpolated by the same
    // rasteriser: the same picture.
    {"shaded_triangle", {0, 0, "the same sums"}},
    // The same sphere lit by the same equation, each product and sum in the same order.
    {"material_mouse", {0, 0, "the same sums"}},
    // The same passes, each in a layer of its own, added in floats as the sums in memory add them;
    // jitter_persp's frustum built by the same single-precision sums.
    {"jitter_ortho", {0, 0, "the same sums"}},
    {"jitter_persp", {0, 0, "the same sums"}},
    // The same triangles and line, the origin moved by the same single-precision translations.
    {"list_row", {0, 0, "the same sums"}},
    // The light taken into eye coordinates by the same matrix, the torus lit by the same sums.
    {"orbit_light", {0, 0, "the same sums"}},
    // The same squares and rectangles; selection is the CPU's, its reports compared below.
    {"board_pick", {0, 0, "the same sums"}},
    {"overlap_pick", {0, 0, "the same sums"}},
    // The same sphere and cube, lit and blended by the same sums, in every frame of the run.
    {"masked_blend", {0, 0, "the same sums"}},
    // Polygon smoothing, which llvmpipe does not do for the original, is four samples a pixel
    // for the twin: its edges, the outline's and where faces meet, are mixtures where the
    // original's are stairs. Measured: 247 of the 40000 pixels at start (62 in 10000), 248 at
    // 400 x 200 (31), 333 at 200 x 274 (61), by up to 128 levels, every one within its
    // neighbourhood; the depth-tested mode, with no smoothing, is the same picture.
    {"smooth_cube", {0, 80, "the twin's edges are multisampled, the original's not smoothed"}},
    // A smoothed line's coverage is the twin's own sum, from each fragment's distance to the
    // line, where llvmpipe computes its own for the original: they agree but for the rounding
    // of an edge pixel here and there. Measured: the start and plain pictures the same, 1 pixel
    // a level apart after turning, 2 at 400 x 200 and at 200 x 274.
    {"smooth_lines", {1, 0, "the smoothed lines' coverage is the twin's sum, not the GL's"}},
    // The same triangles, blended by the same blending.
    {"blend_order", {0, 0, "the same sums"}},
};

// The allowances are measured on llvmpipe. Another GL may compile the fixed pipeline and the
// twin's GLSL into shaders that round an interpolated colour otherwise: one level more there.
// Measured on zink: shaded_triangle's twin and original 5942 pixels a level apart at 1000 x 500,
// 12246 at 500 x 685.
constexpr int kAnotherGL = 1;

// The twin's allowance on the GL of this run; a twin without one fails the test that asks,
// naming it.
const Allowance *allowanceFor(const std::string &program)
{
    static std::map<std::string, Allowance> onThisGL;
    auto it = kAllowance.find(program);
    if (it == kAllowance.end())
        return nullptr;
    if (!onThisGL.count(program)) {
        Allowance a = it->second;
        if (demo::glCapabilities().renderer.rfind("llvmpipe", 0) != 0) {
            a.levels += kAnotherGL;
            a.why = "as on llvmpipe, and another GL's rounding of an interpolated colour";
        }
        onThisGL[program] = a;
    }
    return &onThisGL[program];
}

// The program's pictures but those of the GL's own accumulation buffer: the twins add up their
// passes in floats, as the sums in memory do, which the original is compared with here.
demo::Program withoutAccumBuffer(const demo::Program &p)
{
    demo::Program q = p;
    q.pictures.clear();
    for (const demo::Picture &pic : p.pictures)
        if (!pic.accumBuffer)
            q.pictures.push_back(pic);
    return q;
}

// Options that run the original with its sums in memory, or the twin in its place (under the
// original's name, so that its window has the original's title).
demo::Options original() { return demo::Options{.env = {"DEMO_ACCUM=memory"}}; }
demo::Options twinOf(const demo::Program &p) { return demo::twinOptions(p); }

// A program's pictures and what it printed on the way to each; problems one a line.
struct Drive {
    std::vector<demo::Image> pictures;
    std::vector<std::string> reports;
    std::string problem;
};

// Drives the program through the pictures, each reached by its actions from the one before.
// A start picture is the program's second drawing of its start state, after an expose: llvmpipe
// draws a window's first frame one of two ways from run to run (measured: the original
// shaded_triangle's first frame is either the twin's or, 5942 pixels a level away, the one
// that every later redraw of the same state gives), so it is left out of the comparison.
Drive drive(const demo::Program &p, demo::Options opts)
{
    Drive r;
    demo::App app(p.name, demo::launch(p.name, opts));
    if (!app.ready()) {
        r.problem = "showed no picture: " + app.errors();
        return r;
    }
    demo::Image last = app.settled();
    if (!p.pictures.empty() && p.pictures.front().actions.empty())
        last = demo::redrawnPicture(app);
    size_t printed = 0;
    for (const demo::Picture &pic : p.pictures) {
        demo::Image img = pic.actions.empty() ? last : demo::act(app, pic.actions, last);
        if (!img.problem.empty())
            r.problem += pic.state + ": " + img.problem + "\n";
        std::string out = app.output();
        r.reports.push_back(out.substr(printed));
        printed = out.size();
        r.pictures.push_back(img);
        last = img;
    }
    app.escape();
    demo::Exit e = app.waitExit();
    if (!(e == demo::exitedWith(0)))
        r.problem += "Esc: " + e.describe() + "\n";
    r.problem += app.ownErrors();
    return r;
}

// The twin's picture against the original's: at most the allowance's pixels differ by more than
// its levels. The measured difference is printed either way, for the record.
::testing::AssertionResult withinAllowance(const demo::Image &twin, const demo::Image &orig,
                                           const Allowance &a, const std::string &what)
{
    if (twin.empty() || !twin.problem.empty())
        return demo::noPicture(twin) << " (the twin's, " << what << ")";
    if (orig.empty() || !orig.problem.empty())
        return demo::noPicture(orig) << " (the original's, " << what << ")";
    if (twin.width != orig.width || twin.height != orig.height)
        return ::testing::AssertionFailure() << what << ": the twin's picture is " << twin.width << " x "
                                             << twin.height << ", the original's " << orig.width << " x " << orig.height;
    int any = 0, counted = 0, largest = 0;
    for (int y = 0; y < orig.height; y++)
        for (int x = 0; x < orig.width; x++) {
            int d = demo::channelDifference(twin.at(x, y), orig.at(x, y));
            any += d > 0;
            counted += d > a.levels;
            largest = std::max(largest, d);
        }
    demo::Point first;
    int outside = demo::outsideNeighbourhoods(twin, orig, demo::kTolerance, &first);
    printf("measured: %s: %d pixels differ, by at most %d levels; %d by more than %d; %d outside their neighbourhood\n",
           what.c_str(), any, largest, counted, a.levels, outside);
    int allowed = (int)((long)orig.width * orig.height * a.per10000 / 10000);
    if (counted <= allowed && outside == 0)
        return ::testing::AssertionSuccess();
    int n;
    std::string diff = demo::pictureDifference(twin, orig, 0, 0, a.levels, &n);
    std::string edges = outside == 0 ? "" : "; " + std::to_string(outside) + " are no edge mixture, the first at (" +
                                                std::to_string(first.x) + ", " + std::to_string(first.y) + ")";
    return ::testing::AssertionFailure() << what << ": " << diff << " (" << allowed << " allowed: " << a.why << ")"
                                         << edges << "; pictures saved to " << twin.saveArtifact(demo::artifactTag("twin"))
                                         << " and " << orig.saveArtifact(demo::artifactTag("original"));
}

class Twin : public ::testing::TestWithParam<std::string> {};

// Every gallery picture state, reached by the same actions, and the reports printed on the way.
TEST_P(Twin, DrawsTheOriginalsPicturesAndPrintsItsReports)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();
    const Allowance *a = allowanceFor(p.name);
    ASSERT_TRUE(a) << p.twin << " has no allowance in twin_test.cpp";
    demo::Program states = withoutAccumBuffer(p);
    Drive orig = drive(states, original());
    EXPECT_EQ(orig.problem, "") << "the original " << p.name;
    Drive twin = drive(states, twinOf(p));
    EXPECT_EQ(twin.problem, "") << "the twin " << p.twin;
    ASSERT_EQ(twin.pictures.size(), states.pictures.size());
    ASSERT_EQ(orig.pictures.size(), states.pictures.size());
    for (size_t i = 0; i < twin.pictures.size(); i++) {
        std::string what = p.twin + " " + states.pictures[i].state;
        EXPECT_TRUE(withinAllowance(twin.pictures[i], orig.pictures[i], *a, what));
        EXPECT_EQ(twin.reports[i], orig.reports[i]) << what << ": the reports differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Twin, ::testing::ValuesIn(demo::twinnedNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The twins' GLSL is written once for desktop GL and OpenGL ES 3.0: compiled as ES 3.00 (the
// twin's DEMO_GLSL=es, which this GL's ARB_ES3_compatibility takes), it draws every picture
// state exactly as compiled as GLSL 3.30.
TEST_P(Twin, ShadersCompiledAsOpenGLESDrawTheSamePictures)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();
    demo::Program states = withoutAccumBuffer(p);
    demo::Options es = twinOf(p);
    es.env.push_back("DEMO_GLSL=es");
    Drive desktop = drive(states, twinOf(p));
    EXPECT_EQ(desktop.problem, "") << "the twin " << p.twin;
    Drive asEs = drive(states, es);
    EXPECT_EQ(asEs.problem, "") << "the twin " << p.twin << " with DEMO_GLSL=es";
    ASSERT_EQ(asEs.pictures.size(), desktop.pictures.size());
    for (size_t i = 0; i < asEs.pictures.size(); i++)
        EXPECT_TRUE(demo::samePicture(asEs.pictures[i], desktop.pictures[i], demo::kExact)) << states.pictures[i].state;
}

// The start picture in a window twice as wide and in one 1.37 times as tall (a ratio no pixel
// grid repeats), reached by a resize after the start, as the original draws it there.
struct ShapeCase {
    std::string program;
    int widthPercent, heightPercent;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.program << "_" << c.widthPercent << "x" << c.heightPercent; }

// list_row is left out: a resize that grows its window may bring one redraw or two, and each
// moves its row (its picture states reach other sizes by a reshape instead).
std::vector<ShapeCase> shapeCases()
{
    std::vector<ShapeCase> cases;
    for (const std::string &name : demo::twinnedNames())
        if (demo::program(name).shape != demo::Shape::OwnTests)
            for (auto [w, h] : {std::pair{200, 100}, std::pair{100, 137}})
                cases.push_back({name, w, h});
    return cases;
}

class TwinShape : public ::testing::TestWithParam<ShapeCase> {};

demo::Image resized(const std::string &name, demo::Options opts, int w, int h, std::string *errors)
{
    demo::App app(name, demo::launch(name, opts));
    if (!app.ready())
        return demo::Image();
    app.resize(w, h);
    // zink shows a frame from a thread of its own: under load the first capture can come before
    // it, all black, where no start picture of these programs is.
    app.waitPicture([](const demo::Image &i) { return !i.allBlack(); }, "a picture after the resize");
    demo::Image img = app.settled();
    app.escape();
    demo::Exit e = app.waitExit();
    if (!(e == demo::exitedWith(0)))
        *errors += name + ": Esc: " + e.describe() + "\n";
    *errors += app.ownErrors();
    return img;
}

TEST_P(TwinShape, DrawsTheOriginalsPictureInAnotherWindowShape)
{
    const ShapeCase &c = GetParam();
    const demo::Program &p = demo::program(c.program);
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    const Allowance *a = allowanceFor(p.name);
    ASSERT_TRUE(a) << p.twin << " has no allowance in twin_test.cpp";
    int w = p.width * c.widthPercent / 100, h = p.height * c.heightPercent / 100;
    std::string errors;
    demo::Image orig = resized(p.name, original(), w, h, &errors);
    demo::Image twin = resized(p.name, twinOf(p), w, h, &errors);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(withinAllowance(twin, orig, *a, p.twin + " at " + std::to_string(w) + " x " + std::to_string(h)));
}

INSTANTIATE_TEST_SUITE_P(Programs, TwinShape, ::testing::ValuesIn(shapeCases()),
                         [](const ::testing::TestParamInfo<ShapeCase> &i) {
                             return i.param.program + "_" + std::to_string(i.param.widthPercent) + "x" +
                                    std::to_string(i.param.heightPercent);
                         });

// The animations whose frames are the ones the program swaps to the screen (masked_blend's
// run): every frame the twin draws after the same input is the original's frame, within the
// allowance, and the twin draws as many.
std::vector<std::string> drawingAnimations()
{
    std::vector<std::string> names;
    for (const std::string &name : demo::twinnedNames())
        for (const demo::Animation &a : demo::program(name).animations)
            if (a.kind == demo::Frames::Drawn)
                names.push_back(name);
    return names;
}

class TwinAnimation : public ::testing::TestWithParam<std::string> {};

TEST_P(TwinAnimation, DrawsTheOriginalsFrames)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    const Allowance *a = allowanceFor(p.name);
    ASSERT_TRUE(a) << p.twin << " has no allowance in twin_test.cpp";
    const demo::Program &twin = demo::programOrTwin(p.twin);   // under its own name, run from its own file
    for (demo::Animation anim : p.animations) {
        if (anim.kind != demo::Frames::Drawn)
            continue;
        anim.first = anim.last = 0;   // every frame, not only those the gallery keeps
        std::string problem;
        std::vector<demo::Image> orig = demo::animationFrames(p, anim, &problem);
        EXPECT_EQ(problem, "") << "the original " << p.name;
        problem.clear();
        std::vector<demo::Image> frames = demo::animationFrames(twin, anim, &problem);
        EXPECT_EQ(problem, "") << "the twin " << p.twin;
        ASSERT_EQ(frames.size(), orig.size()) << anim.name;
        for (size_t i = 0; i < frames.size(); i++)
            EXPECT_TRUE(withinAllowance(frames[i], orig[i], *a,
                                        p.twin + " " + anim.name + " frame " + std::to_string(i + 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TwinAnimation, ::testing::ValuesIn(drawingAnimations()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The twins of the programs that pick: presses all over the window, a grid of 7 x 7 points
// from edge to edge and every pixel of the diagonal from the top-left corner (so at every
// distance from each border of the board's squares and of the rectangles, where a pick region
// a pixel too small or too large, or moved by one, names other squares), print the original's
// hit reports, and leave its picture.
std::vector<std::string> picking()
{
    std::vector<std::string> names;
    for (const std::string &name : demo::twinnedNames())
        if ((demo::program(name).prints == demo::Prints::Hits || demo::program(name).prints == demo::Prints::BoardHits))
            names.push_back(name);
    return names;
}

// The report and the last picture of a program given the presses.
Drive pressed(const demo::Program &p, demo::Options opts)
{
    Drive r;
    demo::App app(p.name, demo::launch(p.name, opts));
    if (!app.ready()) {
        r.problem = "showed no picture: " + app.errors();
        return r;
    }
    std::vector<demo::Point> points;
    const int steps = 6;
    for (int i = 0; i <= steps; i++)
        for (int j = 0; j <= steps; j++)
            points.push_back({std::min(p.width * i / steps, p.width - 1), std::min(p.height * j / steps, p.height - 1)});
    for (int k = 0; k < std::min(p.width, p.height); k++)
        points.push_back({k, k});
    // Each press is sent once the report of the one before has come in; the picture is needed
    // only after the last, so it is let settle once, then (some 300 presses: a settled picture
    // after each, three captures 30 ms apart, made the test outlast its 120 s at a load of 10
    // times the cores).
    for (demo::Point at : points) {
        size_t printed = app.output().size();
        app.click(1, at.x, at.y);
        if (!app.waitOutput([&](const std::string &o) { return o.size() > printed && o.back() == '\n'; }))
            r.problem += "click 1 " + std::to_string(at.x) + " " + std::to_string(at.y) + ": nothing printed in 10 s\n";
    }
    demo::Image last = app.settled();
    if (!last.problem.empty())
        r.problem += "after the presses: " + last.problem + "\n";
    r.reports.push_back(app.output());
    r.pictures.push_back(last);
    app.escape();
    demo::Exit e = app.waitExit();
    if (!(e == demo::exitedWith(0)))
        r.problem += "Esc: " + e.describe() + "\n";
    r.problem += app.ownErrors();
    return r;
}

class TwinPicks : public ::testing::TestWithParam<std::string> {};

TEST_P(TwinPicks, PrintsTheOriginalsHitReportsForPressesAllOverTheWindow)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();
    Drive orig = pressed(p, original());
    EXPECT_EQ(orig.problem, "") << "the original " << p.name;
    Drive twin = pressed(p, twinOf(p));
    EXPECT_EQ(twin.problem, "") << "the twin " << p.twin;
    ASSERT_EQ(orig.reports.size(), 1u);
    ASSERT_EQ(twin.reports.size(), 1u);
    EXPECT_NE(orig.reports[0].find("names"), std::string::npos) << "no press hit anything: " << orig.reports[0];
    EXPECT_EQ(twin.reports[0], orig.reports[0]);
    EXPECT_TRUE(demo::samePicture(twin.pictures[0], orig.pictures[0], demo::kExact)) << "after the presses";
}

INSTANTIATE_TEST_SUITE_P(Programs, TwinPicks, ::testing::ValuesIn(picking()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// Every twin that programs.txt names has an allowance here, and no allowance is left for a
// program without a twin.
TEST(TwinTable, EveryTwinHasAnAllowanceAndEveryAllowanceATwin)
{
    std::vector<std::string> names = demo::twinnedNames();
    for (const std::string &name : names)
        EXPECT_TRUE(allowanceFor(name)) << demo::program(name).twin << " has no allowance in twin_test.cpp";
    for (const auto &[name, a] : kAllowance)
        EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end())
            << "twin_test.cpp has an allowance for " << name << ", which has no twin line in programs.txt";
}

} // namespace
