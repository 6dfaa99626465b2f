// Window shapes: the programs whose projection follows the window's aspect ratio draw their
// start picture unchanged inside a wide or tall window, centred or anchored at the lower left,
// and leave the extra room empty. programs.txt gives each program's shape.
#include "checks.h"

#include <cmath>
#include <map>
#include <sstream>

using demo::Image;

namespace {

struct ShapeCase {
    std::string program;
    bool wide;       // wider than at start, or else taller
    double ratio;    // the longer side over the start size: 2, or 1.37, which no pixel grid repeats
    std::string id() const
    {
        return program + (wide ? "_wide" : "_tall") + (ratio == 2.0 ? "" : "_" + std::to_string((int)lround(ratio * 100)));
    }
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.id(); }

// Where a program's pictures may stray, and why. By default a pixel may differ only on an edge
// of the expected picture, and then only within the range of its neighbours' colours: the new
// projection puts every vertex at the same place in other floating-point steps, and a conforming
// GL may round a pixel on an edge to either side.
struct Leeway {
    int allowed;     // pixels beyond that
    int tolerance;
};
const Leeway kEdgesOnly{0, demo::kTolerance};
const std::map<std::string, Leeway> kLeeway = {
    // The orthographic jitter is a fixed 4.5 units over the window's size, so in a wider or
    // taller window its sub-pixel offsets shrink along the longer side and the edge mixtures
    // come out otherwise: measured, about 1700 pixels of 62500 beyond 3 levels, at most 86 off,
    // but at most 49 outside the range of their neighbours; allowed: one in 500.
    {"jitter_ortho", {250 * 250 / 500, demo::kTolerance}},
    // The sphere's bands meet at vertices computed twice over, which may differ in their last
    // bits: a GL may leave a one-pixel crack along such a seam, and another projection moves it
    // (softpipe: 2 pixels in the taller windows).
    {"masked_blend", {8, demo::kTolerance}},
    // Smooth shading interpolates the same way at any window size: all but exact.
    {"shaded_triangle", {0, 1}},
};

// `part` appears in `whole` at (x, y) as the program's leeway allows.
::testing::AssertionResult showsAt(const Image &whole, const Image &part, int x, int y, const std::string &program)
{
    Leeway leeway = kLeeway.count(program) ? kLeeway.at(program) : kEdgesOnly;
    if (x < 0 || y < 0 || x + part.width > whole.width || y + part.height > whole.height)
        return demo::containsAt(whole, part, x, y);   // says why it cannot hold it
    return demo::resembles(whole.crop(x, y, part.width, part.height), part, leeway.allowed, leeway.tolerance);
}

// The longer side of the new window: the start size times the ratio, made even in its growth
// where the picture is centred, so that the centre falls on the same pixel grid.
int grown(int start, double ratio, bool centred)
{
    int extra = (int)lround(start * (ratio - 1));
    return start + (centred && extra % 2 ? extra + 1 : extra);
}

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, StartPictureKeepsItsShapeAndTheRestIsEmpty)
{
    const ShapeCase &c = GetParam();
    const demo::Program &p = demo::program(c.program);
    START(app, c.program);
    Image square = app.settled();
    // Centred views gain room on both sides; lower-left ones keep their corner, so a taller
    // window adds its room above (the picture is read from the top).
    bool centred = p.shape != demo::Shape::LowerLeft;
    int w = c.wide ? grown(square.width, c.ratio, centred) : square.width;
    int h = c.wide ? square.height : grown(square.height, c.ratio, centred);
    int x = c.wide && centred ? (w - square.width) / 2 : 0;
    int y = !c.wide ? (centred ? (h - square.height) / 2 : h - square.height) : 0;
    app.resize(w, h);
    Image shaped = app.settled();
    ASSERT_EQ(shaped.width, w);
    ASSERT_EQ(shaped.height, h);
    EXPECT_TRUE(showsAt(shaped, square, x, y, c.program));
    int lit = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            bool inside = i >= x && i < x + square.width && j >= y && j < y + square.height;
            lit += !inside && shaped.at(i, j) != demo::Rgb{0, 0, 0};
        }
    EXPECT_TRUE(demo::pictureHolds(shaped, lit == 0, std::to_string(lit) + " pixels lit in the extra room"));
}

std::vector<ShapeCase> cases()
{
    std::vector<ShapeCase> out;
    for (const demo::Program &p : demo::programs())
        for (double ratio : {2.0, 1.37}) {
            bool centred = p.shape == demo::Shape::Centred, lowerLeft = p.shape == demo::Shape::LowerLeft;
            if (centred || lowerLeft || p.shape == demo::Shape::CentredWhenWider)
                out.push_back({p.name, true, ratio});
            if (centred || lowerLeft)
                out.push_back({p.name, false, ratio});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Shapes, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ShapeCase> &i) { return i.param.id(); });

// A program centred when wider keeps the vertical extent of its view: in a window taller than
// wide it shows the middle columns of what a square window of that height shows, its sides
// cropped, the picture neither squeezed nor moved.
class TallCrops : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TallCrops, TallerWindowShowsTheMiddleOfTheSquareOneOfItsHeight)
{
    const ShapeCase &c = GetParam();
    START(app, c.program);
    Image start = app.settled();
    int h = grown(start.height, c.ratio, true);
    app.resize(h, h);
    Image square = app.settled();
    app.resize(start.width, h);
    Image tall = app.settled();
    ASSERT_EQ(tall.width, start.width);
    ASSERT_EQ(tall.height, h);
    EXPECT_TRUE(showsAt(square, tall, (h - start.width) / 2, 0, c.program));
}

std::vector<ShapeCase> tallCases()
{
    std::vector<ShapeCase> out;
    for (const demo::Program &p : demo::programs())
        if (p.shape == demo::Shape::CentredWhenWider)
            for (double ratio : {2.0, 1.37})
                out.push_back({p.name, false, ratio});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, TallCrops, ::testing::ValuesIn(tallCases()),
                         [](const ::testing::TestParamInfo<ShapeCase> &i) { return i.param.id(); });

// Every program says how its picture meets a new window shape, so that none is left out here
// unnoticed: the table reader takes the known words of shape, prints and an animation's frames
// into their values, and refuses any other word, or a program without a shape line, naming the
// line.
struct TableCase {
    const char *what;
    std::string lines;     // after a program's required lines (its [name] is line 1)
    std::string problem;   // what the reader says; empty where it takes the table
};

const std::string kRequired = "[p]\nfolder f\nwindow 10 10\nshows s\nkeys k\n";

TEST(ProgramsTable, TakesEachKnownWordAndRefusesAnyOtherNamingItsLine)
{
    const TableCase cases[] = {
        {"a known table", "shape centred when wider\nprints board hits\nanimation a 100 start drawn 3 click 1 1 1 | c\n", ""},
        {"an unknown shape", "shape sideways\n",
         "programs.txt:6: a shape is centred, centred when wider, lower-left, stretched or own tests, not 'sideways'"},
        {"no shape line", "prints hits\n",
         "programs.txt:1: p needs a folder, a window line, a shows line, a keys line and a shape line"},
        {"an unknown report", "shape lower-left\nprints widths\n",
         "programs.txt:7: what a program prints is hits, board hits or line widths, not 'widths'"},
        {"an unknown kind of frames", "shape stretched\nanimation a 100 start frames click 1 1 1 | c\n",
         "programs.txt:7: the kind of an animation's frames is steps, drawn, passes or alone, not 'frames'"},
    };
    for (const TableCase &c : cases) {
        std::istringstream table(kRequired + c.lines);
        std::string problem;
        std::vector<demo::Program> read = demo::readPrograms(table, &problem);
        EXPECT_EQ(problem, c.problem) << c.what;
        if (c.problem.empty()) {
            ASSERT_EQ(read.size(), 1u) << c.what;
            EXPECT_EQ(read[0].shape, demo::Shape::CentredWhenWider);
            EXPECT_EQ(read[0].prints, demo::Prints::BoardHits);
            ASSERT_EQ(read[0].animations.size(), 1u);
            EXPECT_EQ(read[0].animations[0].kind, demo::Frames::Drawn);
        }
    }
    // Each program's value is the one its own line names.
    const std::string text = demo::readFile(demo::sourceDir() + "/programs.txt");
    for (const demo::Program &p : demo::programs()) {
        size_t at = text.find("[" + p.name + "]\n"), end = text.find("\n[", at + 1);
        std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_NE(entry.find("\nshape " + demo::word(p.shape) + "\n"), std::string::npos) << p.name;
        if (p.prints != demo::Prints::Nothing)
            EXPECT_NE(entry.find("\nprints " + demo::word(p.prints) + "\n"), std::string::npos) << p.name;
        else
            EXPECT_EQ(entry.find("\nprints "), std::string::npos) << p.name;
    }
}

} // namespace
