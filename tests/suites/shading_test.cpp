// The four lighting, shading and display-list programs seen from outside.
#include "actions.h"
#include "checks.h"

#include <cmath>

using demo::App;
using demo::Image;
using demo::Rgb;
using demo::rgb;

namespace {

// ---- material_mouse: white light and white specular, so at any pixel every channel is
// a + b * diffuse with the same a and b. Two pictures calibrate a and b per pixel.

// Lit points of the sphere away from the highlight, where nothing saturates.
const int kProbe[][2] = {{250, 250}, {200, 250}, {200, 200}, {330, 280}};

struct Calibration {
    int zero[4], half[4];   // the probes' values for a diffuse component of 0 and of 0.5
    double expect(int probe, double d) const { return zero[probe] + d / 0.5 * (half[probe] - zero[probe]); }
};

// Every probe shows the diffuse colour `want` through the calibrated model.
::testing::AssertionResult diffuseIs(const Image &img, const Calibration &cal, const double want[3])
{
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 3; c++) {
            double e = cal.expect(i, want[c]);
            int got = img.at(kProbe[i][0], kProbe[i][1])[c];
            if (fabs(got - e) > 3)
                return demo::pictureHolds(img, false, "channel " + std::to_string(c) + " at probe " +
                                          std::to_string(i) + " is " + std::to_string(got) +
                                          ", expected " + std::to_string(e) + " for diffuse " +
                                          std::to_string(want[c]));
        }
    return ::testing::AssertionSuccess();
}

TEST(MaterialMouse, StartsWhiteAndEachPressStepsRedByATenthInACycleOfTen)
{
    START(app, "material_mouse");
    Image start = app.settled();
    std::vector<Image> after;
    Image last = start;
    for (int i = 0; i < 10; i++) {
        app.click(1, 250, 250);
        last = app.waitChange(last);
        after.push_back(last);
    }
    Calibration cal;
    for (int i = 0; i < 4; i++) {
        cal.half[i] = after[0].at(kProbe[i][0], kProbe[i][1]).g;   // green stays 0.5
        cal.zero[i] = after[4].at(kProbe[i][0], kProbe[i][1]).r;   // fifth press: red wraps to 0
    }
    EXPECT_LT(cal.zero[0] + 20, cal.half[0]);   // the calibration itself is not flat
    // Before any press the diffuse colour is the current colour, OpenGL's initial white.
    const double white[3] = {1.0, 1.0, 1.0};
    EXPECT_TRUE(diffuseIs(start, cal, white)) << "at start";
    const double reds[10] = {0.6, 0.7, 0.8, 0.9, 0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
    for (int i = 0; i < 10; i++) {
        double want[3] = {reds[i], 0.5, 0.5};
        EXPECT_TRUE(diffuseIs(after[i], cal, want)) << "after press " << i + 1;
    }
    for (auto &p : kProbe) {   // the tenth press gives exactly 0.5 again: an even grey
        Rgb c = after[9].at(p[0], p[1]);
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << str(c);
    }

    // Middle and right step green and blue; the wrap is at each component's own fifth press.
    app.click(2, 250, 250);
    last = app.waitChange(last);
    app.click(2, 250, 250);
    last = app.waitChange(last);
    app.click(3, 250, 250);
    last = app.waitChange(last);
    double want[3] = {0.5, 0.7, 0.6};
    EXPECT_TRUE(diffuseIs(last, cal, want));
    demo::expectCleanEscape(app);
    EXPECT_EQ(app.output(), "");
}

// Points of the sphere's lower left, facing away from the light at (1, 1, 1): there only the
// ambient term shows, the global ambient 0.2 times the material's own ambient 0.2, and since
// colour material replaces the diffuse reflectance alone it stays that grey whatever the colour.
const int kUnlit[][2] = {{156, 344}, {144, 356}, {170, 370}};
const Rgb kAmbientOnly = rgb(0.04, 0.04, 0.04);

TEST(MaterialMouse, ColourFollowsTheDiffuseTermAloneAndTheUnlitSideStaysAmbientGrey)
{
    START(app, "material_mouse");
    Image last = app.settled();
    const int presses[][2] = {{0, 0}, {1, 5}, {2, 3}, {3, 7}};   // button, presses
    for (auto [button, n] : presses) {
        SCOPED_TRACE("after " + std::to_string(n) + " presses of button " + std::to_string(button));
        for (int k = 0; k < n; k++) {
            app.click(button, 250, 250);
            last = app.waitChange(last);
        }
        for (auto &p : kUnlit)
            EXPECT_TRUE(demo::colourAt(last, p[0], p[1], kAmbientOnly));
    }
    // The lit side did follow: red wrapped to 0, green 0.8, blue wrapped and stepped to 0.2.
    Rgb lit = last.at(kProbe[0][0], kProbe[0][1]);
    EXPECT_TRUE(lit.g > lit.b + 40 && lit.b > lit.r + 10) << str(lit);
}

// ---- orbit_light: eye at z = 5, 40-degree vertical field of view, 500 x 500.

bool cyan(Rgb p) { return p.r < 40 && p.g > 180 && p.b > 180; }

// The centre of the cyan marker's pixels, or false when there are none.
bool markerCentre(const Image &img, double *x, double *y)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < img.height; j++)
        for (int i = 0; i < img.width; i++)
            if (cyan(img.at(i, j)))
                sx += i, sy += j, n++;
    if (n)
        *x = sx / n, *y = sy / n;
    return n > 0;
}

// Where the light lands on screen at angle spin (degrees).
double markerRow(int spin)
{
    double t = spin * M_PI / 180, y = -1.5 * sin(t), z = 1.5 * cos(t);
    return 250 - 250 * y / tan(20 * M_PI / 180) / (5 - z);
}

TEST(OrbitLight, EachPressMovesTheLightDownTheCentreLine)
{
    START(app, "orbit_light");
    Image start = app.settled();
    double x, y;
    ASSERT_TRUE(markerCentre(start, &x, &y));
    EXPECT_NEAR(x, 250, 2);
    EXPECT_NEAR(y, 250, 2);
    Rgb front = start.at(250, 145);   // the torus's upper side, facing the viewer
    EXPECT_GT(front.r, 120) << str(front);

    Image last = start;
    for (int press = 1; press <= 12; press++) {
        app.click(1, 250, 250);
        last = app.waitChange(last);
        int spin = press * 30 % 360;
        SCOPED_TRACE("spin " + std::to_string(spin));
        if (spin == 180) {   // behind the torus: seen through the hole, the front unlit
            ASSERT_TRUE(markerCentre(last, &x, &y));
            EXPECT_NEAR(x, 250, 2);
            EXPECT_NEAR(y, 250, 2);
            EXPECT_LT(last.at(250, 145).r, 30) << str(last.at(250, 145));
        } else if (spin <= 90) {   // in front of the torus, on its way down
            ASSERT_TRUE(markerCentre(last, &x, &y));
            EXPECT_NEAR(x, 250, 2);
            EXPECT_NEAR(y, markerRow(spin), 3);
        }
        if (spin == 90) {   // straight below the torus, clear of its outer edge
            EXPECT_GT(y, 250 + 250 * 1.125 / tan(20 * M_PI / 180) / 5 + 10);
        }
    }
    EXPECT_TRUE(demo::samePicture(last, start, demo::kSameState));
}

// ---- list_row: 650 x 50 shows x 0..26 and y -0.5..1.5, 25 pixels a unit. GLUT draws once
// after each reshape, and again for an expose that reaches it after that drawing (at start this
// depends on timing). A shrinking resize with the contents kept exposes nothing, so it is
// followed by one drawing; some GLUTs (freeglut on Debian 13, under load) draw once more right
// after it, which shows the second picture.

const demo::View kRowView{0.0, -0.5, 25};

bool red(Rgb p) { return p.r > 200 && p.g < 20 && p.b < 20; }

// The one-pixel line at y = 0.5 lies on the boundary between two pixel rows; either may be lit.
bool lineAt(const Image &img, double x, const demo::View &v = kRowView)
{
    return v.shows(img, x, 0.5) && (red(v.at(img, x, 0.5)) || red(v.at(img, x, 0.5 - 0.5 / v.perUnit)));
}

// What is wrong with the picture as ten triangles from `from` and the line from from + 15,
// as far as the view reaches; empty when nothing is.
std::string rowProblem(const Image &img, double from, const demo::View &v = kRowView)
{
    if (img.count([](Rgb p) { return p.g > 10; }))
        return "green in the picture";
    for (int k = 0; k < 10; k++) {
        double x = from + 1.5 * k;
        if (v.shows(img, x + 0.25, 0.25) && !red(v.at(img, x + 0.25, 0.25)))
            return "no triangle at x = " + std::to_string(x);
        if (v.shows(img, x + 1.2, 0.25) && red(v.at(img, x + 1.2, 0.25)))
            return "no gap after x = " + std::to_string(x);
    }
    for (double x = from + 15.2; v.shows(img, x, 0.5); x += 1.0)
        if (!lineAt(img, x, v))
            return "no line at x = " + std::to_string(x);
    if (from > 0 && lineAt(img, from - 0.6, v))
        return "red before the row";
    return "";
}

::testing::AssertionResult rowAt(const Image &img, double from, const demo::View &v = kRowView)
{
    std::string problem = rowProblem(img, from, v);
    return demo::pictureHolds(img, problem.empty(), problem + " for a row from " + std::to_string(from));
}

// Reshapes the window to w x h, keeping its contents, and returns the first picture. One or
// two drawings may follow a reshape; the second shows the row 15 units on, and the reshape is
// then made again (up to five times). Any other picture fails.
Image firstPictureAfterReshape(App &app, int w, int h, const demo::View &v = kRowView)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        demo::perform(app, "reshape " + std::to_string(w) + " " + std::to_string(h));
        Image img = app.settled();
        if (rowProblem(img, 0, v).empty())
            return img;
        if (!rowProblem(img, 15, v).empty()) {
            ADD_FAILURE() << "after a reshape to " << w << " x " << h << ": " << rowProblem(img, 0, v)
                          << " for the first row, " << rowProblem(img, 15, v) << " for the second";
            return img;
        }
    }
    ADD_FAILURE() << "five reshapes to " << w << " x " << h << " each drew twice";
    return Image{};
}

TEST(ListRow, RedrawsWithoutAReshapeMoveTheRowOn)
{
    START(app, "list_row");
    Image start = app.settled();
    EXPECT_TRUE(demo::pictureHolds(start, rowProblem(start, 0).empty() || rowProblem(start, 15).empty(),
                                   "the start picture is neither the first nor the second row"));
    Image first = firstPictureAfterReshape(app, 649, 50);   // a reshape resets the matrix
    EXPECT_TRUE(rowAt(first, 0));
    EXPECT_TRUE(lineAt(first, 25.8));    // the line reaches the right edge
    EXPECT_FALSE(lineAt(first, 14.6));   // and starts at 15
    app.keys("arxq1 ");   // no redraw: the next expose shows the second picture, not the third
    app.expose();
    Image second = app.waitChange(first);
    EXPECT_TRUE(rowAt(second, 15));
    EXPECT_FALSE(lineAt(second, 15.9));   // the line now starts beyond the view
    app.expose();
    Image third = app.waitChange(second);
    EXPECT_TRUE(demo::pictureHolds(third, third.allBlack(), "the third picture is not black"));
    Image again = firstPictureAfterReshape(app, 600, 50);   // the first picture for the new shape
    EXPECT_TRUE(rowAt(again, 0));
    EXPECT_TRUE(lineAt(again, 23.8));
    demo::expectCleanEscape(app);
    EXPECT_EQ(app.output(), "");
}

TEST(ListRow, SquareWindowShowsTheFirstTriangleWholeAndNoLine)
{
    START(app, "list_row");
    Image img = firstPictureAfterReshape(app, 50, 50);   // x 0..2, y -0.5..1.5
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0.2, 0.1}, {0.1, 0.8}, {0.8, 0.1}, {1.9, 0.1}})
        EXPECT_TRUE(demo::pictureHolds(img, red(kRowView.at(img, x, y)),
                                       "no red at " + std::to_string(x) + ", " + std::to_string(y)));
    EXPECT_FALSE(red(kRowView.at(img, 1.2, 0.1)));   // the gap between the first two
    EXPECT_FALSE(lineAt(img, 1.2));                   // and no line
    EXPECT_EQ(img.count(red), img.count([](Rgb p) { return p.r > 0; }));
    // Tall: x 0..2 again, 15 pixels a unit, y from -0.5 * 5 / 3 to 1.5 * 5 / 3.
    const demo::View tallView{0.0, -0.5 * 50 / 30, 15};
    Image tall = firstPictureAfterReshape(app, 30, 50, tallView);
    EXPECT_TRUE(red(tallView.at(tall, 0.2, 0.1)));
    EXPECT_TRUE(red(tallView.at(tall, 1.9, 0.1)));
    EXPECT_FALSE(red(tallView.at(tall, 1.2, 0.1)));
    EXPECT_FALSE(red(tallView.at(tall, 0.2, 1.1)));   // above the triangles
}

// ---- shaded_triangle: 500 x 500 shows 0..30 in both directions.

// The interpolated colour at a point of the triangle (5, 5) red, (25, 5) green, (5, 25) blue.
Rgb gouraud(double x, double y)
{
    double g = (x - 5) / 20, b = (y - 5) / 20;
    return rgb(1 - g - b, g, b);
}

::testing::AssertionResult triangleAt(const Image &img)
{
    const demo::View view{0.0, 0.0, 500 / 30.0};
    const double inside[][2] = {{5.2, 5.2}, {24.6, 5.2}, {5.2, 24.6}, {14.8, 14.8},
                                {11.67, 11.67}, {8, 17}, {20, 7}};
    for (auto &p : inside) {
        Rgb got = view.at(img, p[0], p[1]), want = gouraud(p[0], p[1]);
        // 6 levels, twice the default: the point falls somewhere in its pixel, and the
        // interpolation rounds in its own way.
        if (!demo::near(got, want, 6))
            return demo::pictureHolds(img, false, "at (" + std::to_string(p[0]) + ", " +
                                      std::to_string(p[1]) + ") " + str(got) + ", expected " + str(want));
    }
    for (auto &p : std::vector<std::pair<double, double>>{{2, 2}, {20, 20}, {4.5, 15}, {15, 4.5}, {28, 28}})
        if (view.at(img, p.first, p.second) != Rgb{0, 0, 0})
            return demo::pictureHolds(img, false, "not black outside the triangle");
    return ::testing::AssertionSuccess();
}

TEST(ShadedTriangle, InterpolatesTheCornerColoursAcrossTheTriangle)
{
    START(app, "shaded_triangle");
    Image img = app.settled();
    EXPECT_TRUE(triangleAt(img));
    EXPECT_TRUE(demo::colourAt(img, 84, 415, rgb(1, 0, 0), 8));   // a pixel from the corner: all but pure
    app.expose();
    EXPECT_TRUE(demo::samePicture(app.settled(), img, demo::kSameState));
    demo::expectCleanEscape(app);
    EXPECT_EQ(app.output(), "");
}

} // namespace
