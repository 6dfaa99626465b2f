// The two accumulation programs seen from outside: their pictures, and the per-pass frustums
// and translations that they hand to GL, read from a trace of the running program.
#include "checks.h"
#include "gallery.h"
#include "apitrace.h"

#include <regex>

using demo::App;
using demo::Call;
using demo::Image;

namespace {

// Hue classes of the four lit solids; flat shading gives each facet its own brightness.
bool yellowish(demo::Rgb p) { return p.r > p.b + 40 && p.g > p.b + 40 && abs(p.r - p.g) < 40; }
bool cyanish(demo::Rgb p) { return p.g > p.r + 40 && p.b > p.r + 40 && abs(p.g - p.b) < 40; }
bool magentaish(demo::Rgb p) { return p.r > p.g + 40 && p.b > p.g + 40 && abs(p.r - p.b) < 40; }
bool pinkish(demo::Rgb p) { return p.r > p.g + 30 && abs(p.g - p.b) < 25 && p.g > 40; }

struct Place {
    const char *solid;
    bool (*hue)(demo::Rgb);
    double fx, fy;   // fraction of the width from the left, of the height from the bottom
};

// The accumulation the program uses: the GL's buffer where the window has one, or the sums in
// memory, which DEMO_ACCUM=memory chooses on any GL.
struct Path {
    const char *id;
    std::vector<std::string> env;
};
void PrintTo(const Path &p, std::ostream *os) { *os << p.id; }
const Path kDefaultPath{"default", {}}, kMemoryPath{"memory", {"DEMO_ACCUM=memory"}};

struct SceneCase {
    const char *program;
    Path path;
    std::vector<Place> places;
};

void PrintTo(const SceneCase &c, std::ostream *os) { *os << c.program << " " << c.path.id; }

class AccumScene : public ::testing::TestWithParam<SceneCase> {};

// Samples a 5 x 5 block around a place; most of it must be the solid's hue.
bool mostly(const Image &img, const Place &p)
{
    int cx = (int)(p.fx * img.width), cy = img.height - 1 - (int)(p.fy * img.height), n = 0;
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++)
            n += p.hue(img.at(cx + dx, cy + dy)) ? 1 : 0;
    return n >= 20;
}

TEST_P(AccumScene, ShowsTheFourSolidsInTheirPlacesAndColours)
{
    START(app, GetParam().program, demo::Options{.env = GetParam().path.env});
    Image img = app.settled();
    for (const Place &p : GetParam().places)
        EXPECT_TRUE(demo::pictureHolds(img, mostly(img, p), std::string(p.solid) + " missing"));
    for (double f : {0.02, 0.98})
        EXPECT_TRUE(demo::colourAt(img, (int)(f * 250), 2, demo::Rgb{0, 0, 0}));
}

// Eight averaged passes leave many partial mixtures along the silhouettes; one flat-shaded pass
// would leave only the facets' own colours (an in-process test compares the two directly).
TEST_P(AccumScene, EdgesAreAntialiased)
{
    START(app, GetParam().program, demo::Options{.env = GetParam().path.env});
    Image img = app.settled();
    int mixed = 0;  // dark but not black pixels beside the black background
    for (int y = 1; y < img.height - 1; y++)
        for (int x = 1; x < img.width - 1; x++) {
            demo::Rgb p = img.at(x, y);
            int sum = p.r + p.g + p.b;
            bool besideBlack = img.at(x - 1, y) == demo::Rgb{0, 0, 0} ||
                               img.at(x + 1, y) == demo::Rgb{0, 0, 0} ||
                               img.at(x, y - 1) == demo::Rgb{0, 0, 0} ||
                               img.at(x, y + 1) == demo::Rgb{0, 0, 0};
            mixed += besideBlack && sum > 0 ? 1 : 0;
        }
    // One flat-shaded pass of this scene shows under 200 colours.
    EXPECT_GT(img.distinctColours(), 700);
    EXPECT_TRUE(demo::pictureHolds(img, mixed > 200, std::to_string(mixed) + " edge pixels"));
}

TEST_P(AccumScene, AnExposeRedrawsTheSamePicture)
{
    START(app, GetParam().program, demo::Options{.env = GetParam().path.env});
    Image first = app.settled();
    app.expose();
    app.expose();
    Image again = app.settled();
    EXPECT_TRUE(demo::samePicture(again, first, demo::kSameState));
    demo::expectCleanEscape(app);
    EXPECT_EQ(app.output(), "");
}

const std::vector<Place> kPerspPlaces = {{"torus", yellowish, 0.12, 0.55}, {"cube", cyanish, 0.2, 0.3},
                                         {"sphere", magentaish, 0.78, 0.72}, {"octahedron", pinkish, 0.66, 0.3}};
const std::vector<Place> kOrthoPlaces = {{"torus", yellowish, 0.14, 0.55}, {"cube", cyanish, 0.2, 0.3},
                                         {"sphere", magentaish, 0.78, 0.72}, {"octahedron", pinkish, 0.66, 0.28}};

INSTANTIATE_TEST_SUITE_P(Programs, AccumScene, ::testing::Values(
    SceneCase{"jitter_persp", kDefaultPath, kPerspPlaces}, SceneCase{"jitter_persp", kMemoryPath, kPerspPlaces},
    SceneCase{"jitter_ortho", kDefaultPath, kOrthoPlaces}, SceneCase{"jitter_ortho", kMemoryPath, kOrthoPlaces}),
    [](const ::testing::TestParamInfo<SceneCase> &i) { return std::string(i.param.program) + "_" + i.param.path.id; });

// Both ways of accumulating give the same picture but where Mesa 22.3's buffer returns edge
// mixtures through sRGB, brighter than the linear average: those lie between the neighbouring
// colours. Where the GL has no buffer both pictures come from memory and agree exactly.
TEST(AccumPaths, BothWaysGiveTheSamePictureUpToEdgeMixtures)
{
    for (const char *program : {"jitter_persp", "jitter_ortho"}) {
        SCOPED_TRACE(program);
        Image viaDefault, viaMemory;
        {   // one at a time: both windows have the same title
            START(gl, program);
            viaDefault = gl.settled();
            demo::expectCleanEscape(gl);
        }
        START(memory, program, demo::Options{.env = kMemoryPath.env});
        viaMemory = memory.settled();
        EXPECT_TRUE(demo::resembles(viaDefault, viaMemory));
    }
}

// ---- The sums in memory at other window sizes, where a fault that keeps the start size or
// the start origin shows.

// The gallery's pictures (the start size and a wider window) come out of the sums in memory
// on this GL too: each within the gallery's allowance of the committed one.
class AccumMemoryGallery : public ::testing::TestWithParam<std::string> {};

TEST_P(AccumMemoryGallery, PicturesResembleTheGallery)
{
    SKIP_WHERE_THE_GL_CANNOT_SHOW(GetParam());
    std::string problem;
    std::vector<demo::Shot> shots =
        demo::shoot(demo::program(GetParam()), demo::Options{.env = kMemoryPath.env}, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_FALSE(shots.empty());
    for (const demo::Shot &s : shots) {
        SCOPED_TRACE(s.file);
        Image committed;
        ASSERT_TRUE(committed.load(demo::sourceDir() + "/docs/gallery/" + s.file)) << s.file;
        if (demo::likeItsOtherPicture(s, s.image))   // where this GL has no accumulation buffer
            continue;
        EXPECT_TRUE(demo::resemblesGalleryPicture(s.image, committed));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AccumMemoryGallery, ::testing::Values("jitter_persp", "jitter_ortho"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// In a window resized to another shape, each half of the picture along its longer side is the
// average of the eight passes: one flat-shaded pass of the whole scene shows under 200 colours,
// so a half left with the last pass alone (a sum that kept the start size) shows far fewer than
// an averaged half.
struct ResizedCase {
    const char *program;
    int w, h;
};
void PrintTo(const ResizedCase &c, std::ostream *os) { *os << c.program << " " << c.w << " x " << c.h; }

// Colours in a half: measured 411 to 763 where it is averaged, under 200 for a whole single pass.
const int kAveragedHalf = 300;

class AccumMemoryResized : public ::testing::TestWithParam<ResizedCase> {};

TEST_P(AccumMemoryResized, EveryHalfOfTheWindowIsAveraged)
{
    const ResizedCase &c = GetParam();
    START(app, c.program, demo::Options{.env = kMemoryPath.env});
    app.resize(c.w, c.h);
    Image img = app.settled();
    ASSERT_EQ(img.width, c.w);
    ASSERT_EQ(img.height, c.h);
    bool wide = c.w > c.h;
    for (int half = 0; half < 2; half++) {
        Image part = wide ? img.crop(half * c.w / 2, 0, c.w / 2, c.h) : img.crop(0, half * c.h / 2, c.w, c.h / 2);
        int colours = part.distinctColours();
        EXPECT_TRUE(demo::pictureHolds(img, colours > kAveragedHalf, std::string(wide ? (half ? "right" : "left") : (half ? "lower" : "upper")) +
                                       " half shows only " + std::to_string(colours) + " colours"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AccumMemoryResized, ::testing::Values(
    ResizedCase{"jitter_persp", 500, 250}, ResizedCase{"jitter_persp", 250, 340}, ResizedCase{"jitter_persp", 342, 250},
    ResizedCase{"jitter_ortho", 500, 250}, ResizedCase{"jitter_ortho", 250, 340}, ResizedCase{"jitter_ortho", 342, 250}),
    [](const ::testing::TestParamInfo<ResizedCase> &i) {
        return std::string(i.param.program) + "_" + std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
    });

// Runs a program under apitrace in each window size in turn, then ends it; returns its calls.
std::vector<Call> traceThrough(const std::string &program, const std::vector<std::pair<int, int>> &sizes)
{
    return demo::traceRun(program, [&](App &app) {
        for (auto [w, h] : sizes)
            app.resize(w, h);
    });
}

// The calls between the first glViewport of the given size and the next glViewport.
std::vector<Call> atSize(const std::vector<Call> &calls, int w, int h)
{
    std::vector<Call> out;
    bool seen = false;
    for (const Call &c : calls) {
        if (c.name == "glViewport") {
            if (seen)
                break;
            seen = c.arg("width") == w && c.arg("height") == h;
        } else if (seen) {
            out.push_back(c);
        }
    }
    return out;
}


// The first glTranslatef after each pass's clear.
std::vector<Call> passTranslations(const std::vector<Call> &calls)
{
    std::vector<Call> out;
    bool pending = false;
    for (const Call &c : calls) {
        if (c.name == "glClear") {
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        } else if (pending && c.name == "glTranslatef") {
            out.push_back(c);
            pending = false;
        }
    }
    return out;
}

// The eight sub-pixel offsets of the passes, in pixels, in the order the passes take them.
const double kJitter8[8][2] = {
    {-0.334818, 0.435331}, {0.286438, -0.393495}, {0.459462, 0.14154},    {-0.414498, -0.192829},
    {-0.18379, 0.082102},  {-0.079263, -0.317383}, {0.102254, 0.299133}, {0.164216, -0.054399},
};
// The table is held in single precision: an offset as the program can hold it.
double jitterOffset(int pass, int axis) { return (double)(float)kJitter8[pass % 8][axis]; }

// Every pass of every redraw, at each size: the frustum moved by its table offset, a pixel being
// 2 tan 25 / h of the near plane in both directions.
TEST(JitterPersp, FrustumOfEachPassIsShiftedByTheTableOffset)
{
    std::vector<Call> calls = traceThrough("jitter_persp", {{500, 250}, {250, 340}});
    const double t = 0.4663076581549986;  // tan 25 degrees
    for (auto [w, h] : std::vector<std::pair<int, int>>{{250, 250}, {500, 250}, {250, 340}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<Call> f = demo::callsNamed(atSize(calls, w, h), "glFrustum");
        ASSERT_GE(f.size(), 8u);
        EXPECT_EQ(f.size() % 8, 0u);  // whole redraws of eight passes
        double half = t * w / h, pixel = 2 * t / h;
        for (size_t i = 0; i < f.size(); i++) {
            SCOPED_TRACE("pass " + std::to_string(i % 8) + " of redraw " + std::to_string(i / 8));
            double dx = -jitterOffset((int)i, 0) * pixel, dy = -jitterOffset((int)i, 1) * pixel;
            EXPECT_NEAR(f[i].arg("left"), -half + dx, 1e-9) << f[i].text;
            EXPECT_NEAR(f[i].arg("right"), half + dx, 1e-9) << f[i].text;
            EXPECT_NEAR(f[i].arg("bottom"), -t + dy, 1e-9) << f[i].text;
            EXPECT_NEAR(f[i].arg("top"), t + dy, 1e-9) << f[i].text;
            EXPECT_EQ(f[i].arg("zNear"), 1.0);
            EXPECT_EQ(f[i].arg("zFar"), 15.0);
        }
    }
}

class AccumTrace : public ::testing::TestWithParam<std::tuple<const char *, Path>> {};

// Every redraw is eight passes of weight 1/8 and one return. On a window with accumulation bits
// they are glAccum calls; without (or with DEMO_ACCUM=memory) each pass is read back and the
// sum is drawn once over the whole window.
TEST_P(AccumTrace, EachRedrawIsEightPassesAndOneReturn)
{
    const auto &[program, path] = GetParam();
    std::vector<Call> calls = demo::traceRun(program, [](App &app) { app.expose(); },
                                             demo::Options{.env = path.env});
    static const std::regex bitsRe(R"(GL_ACCUM_RED_BITS, \w+ = &(\d+))");
    int bits = -1, returns = 0, accums = 0, reads = 0, draws = 0;
    for (const Call &c : calls) {
        std::smatch m;
        if (c.name == "glGetIntegerv" && std::regex_search(c.text, m, bitsRe))
            bits = std::stoi(m[1]);
        if (c.name == "glReadPixels")
            reads++;
        if (c.name == "glDrawPixels") {
            draws++;
            EXPECT_EQ(c.arg("width"), 250) << c.text;
            EXPECT_EQ(c.arg("height"), 250) << c.text;
        }
        if (c.name != "glAccum")
            continue;
        bool ret = c.text.find("GL_RETURN") != std::string::npos;
        (ret ? returns : accums)++;
        EXPECT_EQ(c.arg("value"), ret ? 1.0 : 0.125) << c.text;
    }
    ASSERT_GE(bits, 0) << "the program never read the accumulation bits of its window";
    if (path.env.empty() && bits > 0) {
        EXPECT_GT(returns, 0);
        EXPECT_EQ(accums, 8 * returns);
        EXPECT_EQ(reads + draws, 0);
    } else {
        EXPECT_GT(draws, 0);
        EXPECT_EQ(reads, 8 * draws);
        EXPECT_EQ(accums + returns, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AccumTrace,
    ::testing::Combine(::testing::Values("jitter_persp", "jitter_ortho"), ::testing::Values(kDefaultPath, kMemoryPath)),
    [](const auto &i) { return std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).id; });

// In memory, at every window size, each pass reads back exactly the viewport from its corner,
// and each return draws that many pixels.
class AccumMemoryTrace : public ::testing::TestWithParam<const char *> {};

TEST_P(AccumMemoryTrace, ReadsAndReturnsTheWholeViewportAtEverySize)
{
    const std::vector<std::pair<int, int>> sizes = {{250, 250}, {500, 250}, {250, 340}, {342, 250}};
    std::vector<Call> calls = demo::traceRun(GetParam(), [&](App &app) {
        for (size_t i = 1; i < sizes.size(); i++)
            app.resize(sizes[i].first, sizes[i].second);
    }, demo::Options{.env = kMemoryPath.env});
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<Call> at = atSize(calls, w, h);
        std::vector<Call> reads = demo::callsNamed(at, "glReadPixels"), draws = demo::callsNamed(at, "glDrawPixels");
        ASSERT_GT(draws.size(), 0u);
        EXPECT_EQ(reads.size(), 8 * draws.size());
        for (const Call &c : reads) {
            EXPECT_EQ(c.arg("x"), 0) << c.text;
            EXPECT_EQ(c.arg("y"), 0) << c.text;
            EXPECT_EQ(c.arg("width"), w) << c.text;
            EXPECT_EQ(c.arg("height"), h) << c.text;
        }
        for (const Call &c : draws) {
            EXPECT_EQ(c.arg("width"), w) << c.text;
            EXPECT_EQ(c.arg("height"), h) << c.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AccumMemoryTrace, ::testing::Values("jitter_persp", "jitter_ortho"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

// Every pass of every redraw translates the scene by its table offset times 4.5 units over the
// window's width or height.
TEST(JitterOrtho, EachPassTranslatesTheSceneByAFractionOfAPixel)
{
    std::vector<Call> calls = traceThrough("jitter_ortho", {{500, 250}, {250, 500}, {342, 250}});
    struct Size { int w, h; double right, top; };
    const Size sizes[] = {{250, 250, 2.25, 2.25}, {500, 250, 4.5, 2.25}, {250, 500, 2.25, 4.5},
                          {342, 250, 2.25 * 342 / 250, 2.25}};
    for (const Size &s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        std::vector<Call> ortho = demo::callsNamed(atSize(calls, s.w, s.h), "glOrtho");
        ASSERT_EQ(ortho.size(), 1u);
        EXPECT_NEAR(ortho[0].arg("right"), s.right, 1e-12);
        EXPECT_NEAR(ortho[0].arg("top"), s.top, 1e-12);
        EXPECT_EQ(ortho[0].arg("zNear"), -10.0);
        EXPECT_EQ(ortho[0].arg("zFar"), 10.0);
        std::vector<Call> tr = passTranslations(atSize(calls, s.w, s.h));
        ASSERT_GE(tr.size(), 8u);
        EXPECT_EQ(tr.size() % 8, 0u);
        for (size_t i = 0; i < tr.size(); i++) {
            SCOPED_TRACE("pass " + std::to_string(i % 8) + " of redraw " + std::to_string(i / 8));
            EXPECT_NEAR(tr[i].arg("x"), 4.5 * jitterOffset((int)i, 0) / s.w, 5e-10) << tr[i].text;
            EXPECT_NEAR(tr[i].arg("y"), 4.5 * jitterOffset((int)i, 1) / s.h, 5e-10) << tr[i].text;
            EXPECT_EQ(tr[i].arg("z"), 0.0);
        }
    }
}

} // namespace
