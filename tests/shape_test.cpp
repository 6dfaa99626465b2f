// Window shapes: the programs whose projection follows the window's aspect ratio draw their
// square start picture unchanged inside a wide or tall window, centred or anchored at the lower
// left, and leave the extra room empty.
#include "checks.h"

using demo::Image;

namespace {

struct ShapeCase {
    const char *id, *program;
    int w, h;           // the new window size
    int x, y;           // where the start picture must appear in it, from the top-left
    int allowed = 0;    // pixels that may differ beyond the tolerance
    int tolerance = 3;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.program << " " << c.w << " x " << c.h; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, StartPictureKeepsItsShapeAndTheRestIsEmpty)
{
    const ShapeCase &c = GetParam();
    START(app, c.program);
    Image square = app.settled();
    app.resize(c.w, c.h);
    Image shaped = app.settled();
    ASSERT_EQ(shaped.width, c.w);
    EXPECT_TRUE(demo::containsAt(shaped, square, c.x, c.y, c.allowed, c.tolerance));
    int lit = 0;
    for (int j = 0; j < c.h; j++)
        for (int i = 0; i < c.w; i++) {
            bool inside = i >= c.x && i < c.x + square.width && j >= c.y && j < c.y + square.height;
            lit += !inside && shaped.at(i, j) != demo::Rgb{0, 0, 0};
        }
    EXPECT_TRUE(demo::pictureHolds(shaped, lit == 0, std::to_string(lit) + " pixels lit in the extra room"));
}

// The orthographic jitter shrinks along the longer side, and so does the sub-pixel offset of
// the edges; the perspective program's projection differs per pixel column by a few ulps.
INSTANTIATE_TEST_SUITE_P(Programs, Shapes, ::testing::Values(
    ShapeCase{"jitter_persp_wide", "jitter_persp", 500, 250, 125, 0, 250 * 250 / 50, 12},
    ShapeCase{"jitter_ortho_wide", "jitter_ortho", 500, 250, 125, 0, 250 * 250 / 50, 12},
    ShapeCase{"jitter_ortho_tall", "jitter_ortho", 250, 500, 0, 125, 250 * 250 / 50, 12},
    ShapeCase{"smooth_lines_wide", "smooth_lines", 400, 200, 100, 0},
    ShapeCase{"smooth_lines_tall", "smooth_lines", 200, 400, 0, 100},
    ShapeCase{"masked_blend_wide", "masked_blend", 1000, 500, 250, 0},
    ShapeCase{"masked_blend_tall", "masked_blend", 500, 1000, 0, 250},
    ShapeCase{"smooth_cube_wide", "smooth_cube", 400, 200, 100, 0, 50},
    ShapeCase{"blend_order_wide", "blend_order", 400, 200, 0, 0},
    ShapeCase{"blend_order_tall", "blend_order", 200, 400, 0, 200},
    ShapeCase{"material_mouse_wide", "material_mouse", 1000, 500, 250, 0},
    ShapeCase{"material_mouse_tall", "material_mouse", 500, 1000, 0, 250},
    ShapeCase{"orbit_light_wide", "orbit_light", 1000, 500, 250, 0, 100},
    ShapeCase{"shaded_triangle_wide", "shaded_triangle", 1000, 500, 0, 0, 0, 1},
    ShapeCase{"shaded_triangle_tall", "shaded_triangle", 500, 1000, 0, 500, 0, 1}),
    [](const ::testing::TestParamInfo<ShapeCase> &i) { return std::string(i.param.id); });

} // namespace
