// Window shapes: the programs whose projection follows the window's aspect ratio draw their
// start picture unchanged inside a wide or tall window, centred or anchored at the lower left,
// and leave the extra room empty. programs.txt gives each program's shape.
#include "checks.h"

#include <map>

using demo::Image;

namespace {

struct ShapeCase {
    std::string program;
    bool wide;   // twice as wide as at start, or else twice as tall
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.program << (c.wide ? " wide" : " tall"); }

// Where a program's pictures may stray from an exact copy, and why.
struct Leeway {
    int allowed;     // pixels beyond the tolerance
    int tolerance;
};
const std::map<std::string, Leeway> kLeeway = {
    // The orthographic jitter is a fixed 4.5 units over the window's size, so in a wider or
    // taller window its sub-pixel offsets shrink along the longer side and the edge mixtures
    // come out otherwise: measured, about 1700 pixels of 62500 beyond 3 levels, at most 86 off;
    // beyond 12 levels under 1250.
    {"jitter_ortho", {250 * 250 / 50, 12}},
    // Smooth shading interpolates the same way at any window size: all but exact.
    {"shaded_triangle", {0, 1}},
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, StartPictureKeepsItsShapeAndTheRestIsEmpty)
{
    const ShapeCase &c = GetParam();
    const demo::Program &p = demo::program(c.program);
    START(app, c.program);
    Image square = app.settled();
    int w = c.wide ? 2 * square.width : square.width, h = c.wide ? square.height : 2 * square.height;
    // Centred views gain room on both sides; lower-left ones keep their corner, so a taller
    // window adds its room above (the picture is read from the top).
    bool centred = p.shape != "lower-left";
    int x = c.wide && centred ? square.width / 2 : 0;
    int y = !c.wide ? (centred ? square.height / 2 : square.height) : 0;
    app.resize(w, h);
    Image shaped = app.settled();
    ASSERT_EQ(shaped.width, w);
    auto leeway = kLeeway.count(c.program) ? kLeeway.at(c.program) : Leeway{0, demo::kTolerance};
    EXPECT_TRUE(demo::containsAt(shaped, square, x, y, leeway.allowed, leeway.tolerance));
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
    for (const demo::Program &p : demo::programs()) {
        if (p.shape == "centred" || p.shape == "lower-left" || p.shape == "centred when wider")
            out.push_back({p.name, true});
        if (p.shape == "centred" || p.shape == "lower-left")
            out.push_back({p.name, false});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Shapes, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ShapeCase> &i) {
                             return i.param.program + (i.param.wide ? "_wide" : "_tall");
                         });

// Every program says how its picture meets a new window shape, so that none is left out here
// unnoticed.
TEST(ShapesTable, EveryProgramHasAKnownShape)
{
    for (const demo::Program &p : demo::programs())
        EXPECT_TRUE(p.shape == "centred" || p.shape == "centred when wider" || p.shape == "lower-left" ||
                    p.shape == "stretched" || p.shape == "own tests")
            << "programs.txt: " << p.name << " has shape '" << p.shape
            << "'; give centred, centred when wider, lower-left, stretched or own tests";
}

} // namespace
