// The figures of the lessons' worked examples and exercises (docs/lessons): each sum worked
// out from the program's numbers, checked against the program's picture, and found in the
// page; change the program or the page and the check fails.
#include "actions.h"
#include "checks.h"
#include "lessons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using demo::Image;
using demo::Rgb;
using demo::fixed;

namespace {

// A number as the lessons write it: up to `places` decimals, no trailing zeros.
std::string trimmed(double v, int places = 3)
{
    // The loop strips zeros only while a decimal point is left, so zeros of the whole part stay:
    // "200.000" loses its zeros and then the point and stops at "200", while "0.500" ends as
    // "0.5".
    std::string s = fixed(v, places);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        s.pop_back();
    return s;
}

// ---- smooth_lines: the coverage of one row of the green line

TEST(SmoothLinesChapter, TheRowsCoverageIsWorkedOutFromTheLinesPlaceAndWidth)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The window, the view -1 to 1 both ways over it, the green line's ends and its width, as
    // the program gives them.
    const double size = 200, width = 3.0, ends[2][2] = {{-0.5, 0.5}, {0.5, -0.5}};
    // Maps a view coordinate to pixels along an axis of 200: -0.5 gives 50 and 0.5 gives 150, so
    // the line runs from (50, 150) to (150, 50) with y counted upwards, as GL counts it.
    auto window = [&](double v) { return (v + 1) / 2 * size; };
    const double ax = window(ends[0][0]), ay = window(ends[0][1]), bx = window(ends[1][0]), by = window(ends[1][1]);
    EXPECT_LESSON_SAYS("smooth_lines", "The view maps -1 to 1 onto the window's " + trimmed(size) + " pixels both ways");
    EXPECT_LESSON_SAYS("smooth_lines", "the green line's ends, (" + trimmed(ends[0][0]) + ", " + trimmed(ends[0][1]) + ") and (" +
                                           trimmed(ends[1][0]) + ", " + trimmed(ends[1][1]) + "), are the window points (" +
                                           trimmed(ax) + ", " + trimmed(ay) + ") and (" + trimmed(bx) + ", " + trimmed(by) + ")");
    EXPECT_LESSON_SAYS("smooth_lines", "and `glLineWidth` makes it " + trimmed(width) + " pixels wide");
    // The coverage of a pixel √2 from the line's centre: 1.5 + 0.5 - 1.414 = 0.586, and 255 times
    // that is 149.4, so the heading has to say 149. The picture loop below meets the same value at
    // pixels 73 and 77.
    EXPECT_LESSON_SAYS("smooth_lines", "Where the " + std::to_string(std::lround(255 * std::clamp(width / 2 + 0.5 - std::sqrt(2.0), 0.0, 1.0))) +
                                           " comes from.");

    const int row = 75;
    // Rows are counted from the top and GL's y from the bottom, hence the flip; the half moves to
    // the pixel's centre. Row 75 gives 200 - 1 - 75 + 0.5 = 124.5.
    const double yc = size - 1 - row + 0.5;
    // The line's equation solved for x at that height: 50 + (124.5 - 150) * 100 / -100 = 75.5,
    // which is exactly the centre of pixel 75. It divides by the line's rise, so a level line
    // could not be worked out this way.
    const double centre = ax + (yc - ay) * (bx - ax) / (by - ay);   // the line's centre on the row
    const double slant = std::hypot(bx - ax, by - ay) / std::fabs(by - ay);   // along the row per step square to it
    EXPECT_LESSON_SAYS("smooth_lines", "Row " + std::to_string(row) + " from the top has its pixel centres at y = " + trimmed(yc) +
                                           ", where the line's centre passes x = " + trimmed(centre));
    EXPECT_NEAR(slant, std::sqrt(2.0), 1e-12);
    EXPECT_LESSON_SAYS("smooth_lines", "a centre k pixels along the row from there lies k / √2 from the line's centre");

    // Each pixel's distance and coverage, against the program's picture.
    START(app, "smooth_lines");
    Image img = app.settled();
    // A distance along the row is longer than the one square to the line, so it is divided by the
    // slant, here √2. Pixel 76 is 1 along the row and 0.707 from the line; pixel 77 is 2 along and
    // 1.414 away.
    auto distance = [&](int x) { return std::fabs(x + 0.5 - centre) / slant; };
    auto coverage = [&](int x) { return std::clamp(width / 2 + 0.5 - distance(x), 0.0, 1.0); };
    int full = 0;
    // The span reaches nine pixels to each side of pixel 75, far past the five that the line
    // lights, so the check also fails if the line is drawn wider than worked out or something else
    // lands beside it.
    for (int x = 66; x <= 84; x++) {
        SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(row) + ")");
        EXPECT_TRUE(demo::colourAt(img, x, row, Rgb{0, (int)std::lround(255 * coverage(x)), 0}, demo::kExact));
        // Comparing with 1.0 exactly works because clamp returns the bound itself for anything
        // above it: pixel 76 comes to 2 - 0.707 = 1.293 and is cut to 1.0. Pixels 74, 75 and 76
        // make the three expected.
        full += coverage(x) == 1.0;
    }
    EXPECT_EQ(full, 3);
    const int mid = (int)std::floor(centre);
    // Only the pixels to the right are measured. The sentence gives the same figures for those on
    // the left, which is right because the line's centre falls on a pixel's centre (75.5); with
    // another row or line the two sides could differ.
    std::string d1 = fixed(distance(mid + 1), 3), d2 = fixed(distance(mid + 2), 3), d3 = fixed(distance(mid + 3), 3);
    EXPECT_LESSON_SAYS("smooth_lines", d1 + " for pixels " + std::to_string(mid - 1) + " and " + std::to_string(mid + 1) + ", " + d2 +
                                           " for " + std::to_string(mid - 2) + " and " + std::to_string(mid + 2) + ", " + d3 +
                                           " for " + std::to_string(mid - 3) + " and " + std::to_string(mid + 3));
    EXPECT_LESSON_SAYS("smooth_lines", "llvmpipe covers a pixel fully when its centre lies within half the width less half a pixel, " +
                                           fixed(width / 2 - 0.5, 1) + ", of the line's centre, and fades it to nothing at half the "
                                           "width plus half a pixel, " + fixed(width / 2 + 0.5, 1) + ":");
    EXPECT_LESSON_SAYS("smooth_lines", "coverage = " + trimmed(width / 2 + 0.5) + " - d, kept between 0 and 1");
    const double partial = coverage(mid + 2);
    EXPECT_LESSON_SAYS("smooth_lines", "So " + std::to_string(mid - 1) + ", " + std::to_string(mid) + " and " + std::to_string(mid + 1) +
                                           " are full, " + std::to_string(mid - 2) + " and " + std::to_string(mid + 2) + " get " +
                                           trimmed(width / 2 + 0.5) + " - " + d2 + " = " + fixed(partial, 3) + ", which is " +
                                           fixed(255 * partial, 1) + " of 255, stored as " + std::to_string(std::lround(255 * partial)) +
                                           ", and " + std::to_string(mid - 3) + " and " + std::to_string(mid + 3) + " get nothing");
    demo::expectCleanEscape(app);
}

// ---- list_row: a worked corner, and the reshape one pixel narrower

bool red(Rgb p) { return p.r > 200 && p.g < 20 && p.b < 20; }

// Works out where the fourth triangle's corner falls from the moves added up by the three calls
// before it, then scans the resized window's picture for that triangle's last red pixel and
// compares the two. The same picture then serves for the scale and the line in the narrower view.
TEST(ListRowChapter, TheFourthCallsCornerAndTheNarrowerView)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 50 / 2.0, step = 1.5;   // the 50-pixel height spans 2 units; the list's move
    const int call = 4, before = call - 1;
    // Three moves of 1.5 take the corner from 1 to 5.5 units, and at 25 pixels a unit that is
    // 137.5 pixels from the left edge.
    const double x = 1 + step * before;   // the corner (1, 0) after the moves of the calls before it
    EXPECT_LESSON_SAYS("list_row", "The fourth call draws under M * T(1.5) * T(1.5) * T(1.5), the moves of the three calls before it");
    EXPECT_LESSON_SAYS("list_row", "its corner (1, 0) is moved first");
    EXPECT_LESSON_SAYS("list_row", "to x = 1 + " + trimmed(step) + " * " + std::to_string(before) + " = " + trimmed(x) +
                                       ", and then M, the identity, leaves it there, at x_w = " + trimmed(x) + " * " +
                                       trimmed(perUnit) + " = " + trimmed(x * perUnit) + " pixels from the left edge");

    START(app, "list_row");
    Image first = demo::act(app, "reshape 649 50; until 6 31 255 0 0", app.settled());
    // A fatal check, since the pixel reads below take their columns from this width; with another
    // size they would measure the wrong places.
    ASSERT_EQ(first.width, 649);
    // The triangles' lowest row, and the fourth's last red pixel on it: the last whose centre
    // lies left of its slanted edge (zink puts the one on the edge the other side).
    int lowest = first.height - 1;
    // Climbs from the bottom row in one column until it meets red. The column is 0.2 units right
    // of where the fourth triangle starts, (4.5 + 0.2) * 25 = 117.5, so pixel 117, and red found
    // there belongs to that triangle. With no red at all the climb ends at row 0.
    while (lowest > 0 && !red(first.at((int)((before * step + 0.2) * perUnit), lowest)))
        lowest--;
    // Starts two pixels past the corner, at 137 + 2 = 139, and walks left to the first red one, so
    // a triangle drawn slightly too wide is noticed as well as one too narrow.
    int end = (int)(x * perUnit) + 2;
    while (end > 0 && !red(first.at(end, lowest)))
        end--;
    // The largest pixel whose centre is strictly left of the corner: ceil(137.5 - 0.5) - 1 = 136.
    // Pixel 137 has its centre at 137.5, exactly on the limit, and the ceil and minus 1 leave it
    // out where a plain floor would take it in.
    const int ruleEnd = (int)std::ceil(x * perUnit - 0.5) - 1;
    // rfind with start 0 can match only at the beginning of the string, so this asks whether the
    // renderer's name starts with "zink". Only there may the scanned end differ from the rule, and
    // by one pixel.
    const int edgeAllowance = demo::glCapabilities().renderer.rfind("zink", 0) == 0 ? 1 : 0;
    EXPECT_NEAR(end, ruleEnd, edgeAllowance);
    EXPECT_LESSON_SAYS("list_row", "fourth triangle's bottom row of pixels ends at pixel " + std::to_string(ruleEnd));

    // One pixel narrower: the same scale, a view 649 / 25 units wide, and the line to the new edge.
    EXPECT_LESSON_SAYS("list_row", "so a unit is still " + trimmed(perUnit) + " pixels, and the view is " + std::to_string(first.width) +
                                       " / " + trimmed(perUnit) + " = " + trimmed(first.width / perUnit, 2) + " units wide instead of " +
                                       trimmed((first.width + 1) / perUnit, 2));
    EXPECT_LESSON_SAYS("list_row", "the height still spans the 2 units");
    EXPECT_LESSON_SAYS("list_row", "the same pixels as in the " + std::to_string(first.width + 1) + "-pixel window");
    // One unit up is 25 pixels, the border between two pixel rows of a 50-pixel window, so either
    // may hold the line: row 24 or row 25 from the top. Red in the last column of one of them is
    // enough.
    bool lineToTheEdge = red(first.at(first.width - 1, first.height - 1 - (int)(1.0 * perUnit))) ||
                         red(first.at(first.width - 1, first.height - (int)(1.0 * perUnit)));
    EXPECT_TRUE(demo::pictureHolds(first, lineToTheEdge, "the line does not reach the narrower window's edge"));
    EXPECT_LESSON_SAYS("list_row", "`reshape 649 50` resizes the window keeping its contents");
    demo::expectCleanEscape(app);
}


// ---- masked_blend: the cube's two faces at pixel (320, 200), worked out

// v turned `deg` degrees about `axis`, as glRotatef turns it.
void turn(double v[3], const double axis[3], double deg)
{
    // The matrix below is right only for an axis of length 1, so the axis is divided by its length
    // first; (1, 1, 0) becomes (0.707, 0.707, 0). An axis of all zeros would divide by zero.
    double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double x = axis[0] / n, y = axis[1] / n, z = axis[2] / n, c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180), t = 1 - c;
    double m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                      {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                      {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    // The result is gathered apart from v because each row of the product reads all three old
    // coordinates; writing into v at once would feed turned values into the next rows.
    double out[3];
    for (int i = 0; i < 3; i++)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    std::copy(out, out + 3, v);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Predicts the pixel without GL: it turns the cube's six faces, finds the two that cover the
// pixel, lights each by GL's formula and adds them, since the expected picture is the sum of both.
// The page's sentences are then built from the same values that the picture was checked against.
TEST(MaskedBlendChapter, TheCubesTwoFacesMakeItsGreen)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The program's numbers: the cube's turns (the last given acts first), its half size, the
    // light's direction, the cube's material, GL's ambient terms and the view's 3 units over 500.
    const double first[3] = {1, 1, 0}, second[3] = {0, 1, 0}, half = 0.3, units = 3, size = 500;
    const double light[3] = {0.5, 0.5, 1}, emission = 0.3, diffuse = 0.8, alpha = 0.6, ambient = 0.2 * 0.2, shininess = 100;
    const double centre[2] = {0.15, 0.15};
    double l[3] = {light[0], light[1], light[2]};
    const double ll = std::sqrt(dot(l, l));
    for (double &c : l)
        c /= ll;
    // The half vector of GL's highlight: the unit light direction plus (0, 0, 1) towards the eye,
    // made unit length below. Using one vector for the whole cube assumes a directional light and
    // GL's default distant viewer.
    double hv[3] = {l[0], l[1], l[2] + 1};
    const double hl = std::sqrt(dot(hv, hv));
    for (double &c : hv)
        c /= hl;
    // Each face: its normal turned, and whether its picture holds the pixel's centre.
    const int px = 320, py = 200;
    // The pixel's centre in view units, with y flipped because rows count downwards: x = 320.5 /
    // 500 * 3 - 1.5 = 0.423 and y = 1.5 - 200.5 / 500 * 3 = 0.297.
    const double wx = (px + 0.5) / size * units - units / 2, wy = units / 2 - (py + 0.5) / size * units;
    struct Face {
        double n[3];
        bool holds;
    };
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; axis++)
        for (int sign : {1, -1}) {
            double n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            // The normal lies along one axis, and u and v along the next two in turn, so these
            // three span any of the six faces; for axis 2 they are z, x and y.
            n[axis] = sign, u[(axis + 1) % 3] = 1, v[(axis + 2) % 3] = 1;
            double corners[4][2];
            // The signs go round the square, so that corner k and the next one always share an
            // edge. In another order the edges would cross and the side test below would be
            // meaningless.
            const int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
            for (int k = 0; k < 4; k++) {
                double q[3];
                for (int i = 0; i < 3; i++)
                    q[i] = half * (n[i] + signs[k][0] * u[i] + signs[k][1] * v[i]);
                // The turns must come in this order, because turning about y first and then about
                // (1, 1, 0) gives another position than the reverse. The cube is turned about its
                // own middle, and its centre is added only afterwards.
                turn(q, second, 30), turn(q, first, 15);
                corners[k][0] = q[0] + centre[0], corners[k][1] = q[1] + centre[1];
            }
            // The point is inside when it lies on the same side of all four edges. The side is
            // taken from the first edge rather than fixed, since a face may run either way round
            // once projected. A point exactly on an edge gives a cross product of 0 and counts as
            // outside.
            double side = 0;
            bool holds = true;
            for (int k = 0; k < 4; k++) {
                const double *a = corners[k], *b = corners[(k + 1) % 4];
                double cross = (b[0] - a[0]) * (wy - a[1]) - (b[1] - a[1]) * (wx - a[0]);
                side = side == 0 ? cross : side;
                holds = holds && cross * side > 0;
            }
            // The normal is turned only now because the corners above were built from its unturned
            // form. It takes both turns but no centre, being a direction and not a place.
            turn(n, second, 30), turn(n, first, 15);
            faces.push_back({{n[0], n[1], n[2]}, holds});
        }
    // These point into the vector, which is safe to do only once it has stopped growing. A
    // positive z in the turned normal means the face looks towards the eye, so it is the nearer of
    // the two.
    const Face *nearFace = nullptr, *farFace = nullptr;
    for (const Face &f : faces)
        if (f.holds)
            (f.n[2] > 0 ? nearFace : farFace) = &f;
    ASSERT_TRUE(nearFace && farFace) << "the pixel does not lie on two faces";
    const double nl = dot(nearFace->n, l), nh = dot(nearFace->n, hv), farNl = dot(farFace->n, l);
    // With n.l = 0.812 this is (0.3 + 0.04 + 0.8 * 0.812) * 0.6 * 255 = 151.46. The highlight is
    // kept in the sum although n.h, 0.817, to the power 100 is next to nothing.
    const double nearGreen = (emission + ambient + diffuse * nl + std::pow(nh, shininess)) * alpha * 255;
    const double farGreen = (emission + ambient) * alpha * 255, faceRed = ambient * alpha * 255;
    // The far face's sum leaves out diffuse and highlight, which is right only while its n.l is
    // negative: GL then takes the diffuse as 0 and drops the highlight too.
    EXPECT_LT(farNl, 0);
    EXPECT_LT(std::pow(nh, shininess) * alpha * 255, 0.5) << "the highlight shows";
    // Each face is rounded before adding, because an 8-bit colour buffer stores whole levels after
    // every draw: 151 + 52 = 203 in green, and 6 + 6 = 12 in red.
    const int green = (int)std::lround(nearGreen) + (int)std::lround(farGreen), red = 2 * (int)std::lround(faceRed);
    START(app, "masked_blend");
    Image img = app.settled();
    EXPECT_TRUE(demo::colourAt(img, px, py, Rgb{red, green, green}, demo::kExact));
    auto v3 = [](const double *v, int places) {
        return "(" + trimmed(v[0], places) + ", " + trimmed(v[1], places) + ", " + trimmed(v[2], places) + ")";
    };
    EXPECT_LESSON_SAYS("masked_blend", "**Where the " + std::to_string(green) + " comes from.** At pixel (" + std::to_string(px) + ", " +
                                           std::to_string(py) + ") two of the cube's faces lie one behind the other");
    EXPECT_LESSON_SAYS("masked_blend", "turned by them it is " + v3(nearFace->n, 3) + ", and the light's direction, " + v3(light, 1) +
                                           " made unit length, is " + v3(l, 3) + ", so n.l = " + fixed(nl, 3));
    EXPECT_LESSON_SAYS("masked_blend", trimmed(emission) + " + 0.2 * 0.2 + " + trimmed(diffuse) + " * " + fixed(nl, 3) + " = " +
                                           fixed(emission + ambient + diffuse * nl, 2) + ", times the alpha " + trimmed(alpha) +
                                           " and 255, " + fixed(nearGreen, 2) + ", so " + std::to_string(std::lround(nearGreen)));
    EXPECT_LESSON_SAYS("masked_blend", "n.h^" + trimmed(shininess) + " with n.h = " + fixed(nh, 3) + ", is too small to show");
    EXPECT_LESSON_SAYS("masked_blend", "turned away from the light (n.l = " + fixed(farNl, 2) + "), keeps only the emission and the ambient: (" +
                                           trimmed(emission) + " + 0.2 * 0.2) * " + trimmed(alpha) + " * 255 = " + fixed(farGreen, 2) +
                                           ", so " + std::to_string(std::lround(farGreen)) + " [levels](glossary.md#level)");
    EXPECT_LESSON_SAYS("masked_blend", "Together " + std::to_string(std::lround(nearGreen)) + " + " + std::to_string(std::lround(farGreen)) +
                                           " = " + std::to_string(green) + ", and blue is the same; red, with neither emission nor diffuse, "
                                           "is the two faces' ambient alone, " + std::to_string(red / 2) + " + " + std::to_string(red / 2) +
                                           " = " + std::to_string(red));
    demo::expectCleanEscape(app);
}

// ---- jitter_ortho: the wide-jitter ghosts counted along a row

TEST(JitterOrthoChapter, TheGhostsOfTheCubesEdgeAlongARow)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("jitter_ortho", "wide-jitter");
    o.env = {"DEMO_ACCUM=memory"};   // the plain mean, as the gallery's picture has it
    START(app, "jitter_ortho", o);
    Image img = app.settled();
    const int row = 140, from = 8, to = 19;
    std::vector<int> sums;
    std::string said;
    for (int x = from; x <= to; x++) {
        Rgb p = img.at(x, row);
        sums.push_back(p.r + p.g + p.b);
        said += (said.empty() ? "" : ", ") + std::to_string(sums.back());
    }
    // The pixel before the span has to be black, because the count below takes the first sum as a
    // step up from nothing.
    EXPECT_TRUE(demo::colourAt(img, from - 1, row, Rgb{0, 0, 0}, demo::kExact)) << "the row starts on black";
    // Each sum in eighths of the full cube, the last: one more eighth for each copy arrived.
    const int full = sums.back(), passes = 8;
    std::vector<int> eighths;
    std::string climb;
    int steps = 0;
    for (size_t k = 0; k < sums.size(); k++) {
        // Finds the nearest whole number of copies and then asks that the sum lie within 4 of it.
        // With a full sum of 400, say, 152 gives 3.04, so 3 copies, and 3 * 400 / 8 = 150 is close
        // enough.
        int e = (int)std::lround((double)sums[k] * passes / full);
        EXPECT_NEAR(sums[k], e * full / (double)passes, 4) << "pixel " << from + (int)k << " is not a whole number of copies";
        if (eighths.empty() || e != eighths.back()) {
            eighths.push_back(e);
            climb += (climb.empty() ? "" : ", ") + std::to_string(e);
            steps++;
        }
    }
    EXPECT_EQ(eighths.back(), passes);
    // Eight copies arriving one at a time would climb in eight steps, the first value included.
    // Seven steps that end at eight eighths fit two copies arriving in the same column.
    EXPECT_EQ(steps, passes - 1) << "steps: " << climb;
    // Turns the last comma into "and", so that "1, 2, 4" reads "1, 2 and 4". It needs a list of at
    // least two values.
    climb = climb.substr(0, climb.rfind(", ")) + " and " + climb.substr(climb.rfind(", ") + 2);
    EXPECT_LESSON_SAYS("jitter_ortho", "row " + std::to_string(row) + " of the wide-jitter variant, from x = " + std::to_string(from) + " to " +
                                           std::to_string(to) + ", has these sums of its three channels: " + said);
    EXPECT_LESSON_SAYS("jitter_ortho", "A copy adds an eighth of the cube's " + std::to_string(full) + ", about " +
                                           std::to_string(std::lround(full / (double)passes)) + ", and the row climbs through " + climb +
                                           " eighths: seven steps");
    std::string jump;   // where two copies arrive in one column: a climb of two eighths
    // Compares the rounded eighths of neighbouring pixels, not the raw sums, so a difference of a
    // few levels cannot pass for a copy. Were there several double climbs, the last would be the
    // one quoted.
    for (size_t k = 1; k < sums.size(); k++)
        if (std::lround((double)sums[k] * passes / full) - std::lround((double)sums[k - 1] * passes / full) == 2)
            jump = "the jump from " + std::to_string(sums[k - 1]) + " to " + std::to_string(sums[k]) + " is those two at once";
    EXPECT_LESSON_SAYS("jitter_ortho", jump);
    demo::expectCleanEscape(app);
}

// ---- The exercises: each model answer's figures, measured from its variant.

// The variant of `name` with the experiment `exp`, started and settled.
#define START_VARIANT(app, name, exp)                                   \
    demo::Options app##Options;                                         \
    app##Options.executable = demo::experimentPath(name, exp);          \
    START(app, name, app##Options)

TEST(ShadedTriangleChapter, TheWhiteCornersCentroid)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The macro declares two variables, the app and its options, named after its first argument,
    // so it must stand as a statement of its own in the test's block.
    START_VARIANT(app, "shaded_triangle", "white-corner");
    Image img = app.settled();
    // A third of each corner: red, green and white.
    const Rgb centroid = demo::rgb(2 / 3.0, 2 / 3.0, 1 / 3.0);
    // The red, green and white corners add up to 2, 2 and 1 in the three channels; a third of each
    // is 170, 170 and 85.
    EXPECT_TRUE(demo::colourAt(img, 194, 305, centroid, demo::kExact));
    EXPECT_LESSON_SAYS("shaded_triangle", "red and green get two thirds of 255, " + std::to_string(centroid.r) + ", and blue only the white's third, " +
                                              std::to_string(centroid.b) + ". The centroid's pixel (194, 305) shows " + demo::str(centroid));
    demo::expectCleanEscape(app);
}

TEST(BlendOrderChapter, HalfTransparentTrianglesInBothOrders)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START_VARIANT(app, "blend_order", "half-alpha");
    Image img = app.settled();
    const double alpha = 0.5;
    // Each step rounded to a whole level, as the colour buffer keeps it.
    const int alone = (int)std::lround(255 * alpha), kept = (int)std::lround(alone * (1 - alpha));
    // Only the old colour enters as a stored level: 127.5 + 128 * 0.5 = 191.5, which lround takes
    // up to 192. The yellow alone rounds from 127.5 to 128, and half of that leaves 64.
    const int both = (int)std::lround(255 * alpha + alone * (1 - alpha));
    // Green is in both triangles, so it is 192 in either order. Red comes only from the yellow and
    // blue only from the cyan, and the one drawn last has 128 while the one beneath keeps 64;
    // swapping the order swaps these two.
    const Rgb first{alone, alone, 0}, start{kept, both, alone}, swapped{alone, both, kept};
    EXPECT_TRUE(demo::colourAt(img, 40, 100, first, demo::kExact));
    EXPECT_TRUE(demo::colourAt(img, 100, 100, start, demo::kExact));
    Image after = demo::act(app, "keys t", img);
    EXPECT_TRUE(demo::colourAt(after, 100, 100, swapped, demo::kExact));
    EXPECT_LESSON_SAYS("blend_order", "Yellow over black is half of 255 in red and green, " + fixed(255 * alpha, 1) + ", stored as " +
                                          std::to_string(alone));
    EXPECT_LESSON_SAYS("blend_order", "cyan over it keeps half of its own and half of that: " + fixed(255 * alpha, 1) + " + " +
                                          fixed(alone * (1 - alpha), 0) + " = " + fixed(255 * alpha + alone * (1 - alpha), 1) +
                                          " in green, stored as " + std::to_string(both) + ", so the overlap is " + demo::str(start) +
                                          " at pixel (100, 100); swapped, " + demo::str(swapped));
    demo::expectCleanEscape(app);
}

TEST(MaterialMouseChapter, TheSharperHighlightsCentre)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double l = 1 / std::sqrt(3.0), shininess = 100, ambient = 0.2 * 0.2;
    // At the sphere's centre the normal is (0, 0, 1), so n.l is the light's z, 0.577, and n.h is
    // the z of the half vector (l, l, l + 1) made unit length: 1.577 / 1.776 = 0.888.
    const double ndoth = (l + 1) / std::sqrt(2 * l * l + (l + 1) * (l + 1));
    const double sum = ambient + l + std::pow(ndoth, shininess);
    START_VARIANT(app, "material_mouse", "sharper-highlight");
    Image img = app.settled();
    const Rgb centre = demo::rgb(sum, sum, sum);
    EXPECT_TRUE(demo::colourAt(img, 250, 250, centre, demo::kExact)) << demo::str(img.at(250, 250));
    EXPECT_LESSON_SAYS("material_mouse", "with a shininess of " + trimmed(shininess));
    // The power 25 gives the highlight that the page compares with, 0.051. At 100 it falls to
    // about 0.000007, so the sum is 0.04 + 0.577 = 0.617, or 157 of 255.
    EXPECT_LESSON_SAYS("material_mouse", "n.h is " + fixed(ndoth, 3) + ", and " + fixed(ndoth, 3) + "^" + trimmed(shininess) + " is " +
                                             fixed(std::pow(ndoth, shininess), 6) + ": the highlight's " +
                                             fixed(std::pow(ndoth, 25), 3) + " is gone, leaving " + fixed(ambient, 2) + " + " +
                                             fixed(l, 3) + " = " + fixed(ambient + l, 3) + ", which is " +
                                             std::to_string(centre.r) + " of 255: the centre shows " + demo::str(centre) +
                                             ", against 170 before");
    demo::expectCleanEscape(app);
}

TEST(SmoothLinesChapter, FivePixelsWide)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START_VARIANT(app, "smooth_lines", "five-wide");
    Image img = app.settled();
    // Row 75 as the worked example has it, the half width 2.5 now.
    const double width = 5, centre = 75.5;
    // The division by √2 holds for this line's 45-degree slant only. Pixel 72 lies 3 along the
    // row, so 3 - 2.121 = 0.879, stored as 224; pixel 71 gets 3 - 2.828 = 0.172, stored as 44;
    // pixel 70 gets nothing.
    auto coverage = [&](int x) { return std::clamp(width / 2 + 0.5 - std::fabs(x + 0.5 - centre) / std::sqrt(2.0), 0.0, 1.0); };
    for (int x = 66; x <= 84; x++)
        EXPECT_TRUE(demo::colourAt(img, x, 75, Rgb{0, (int)std::lround(255 * coverage(x)), 0}, demo::kExact)) << "pixel " << x;
    EXPECT_LESSON_SAYS("smooth_lines", "predict row 75 from x = 70 to 80");
    // The page's pixel numbers and distances are written out here, while the coverages are
    // computed from pixels 72 and 71 and stand for 78 and 79 as well. A change of width or row
    // means changing the written figures by hand.
    EXPECT_LESSON_SAYS("smooth_lines", "Half the width is now " + trimmed(width / 2) + ", so coverage = " + trimmed(width / 2 + 0.5) +
                                           " - d: pixels 73 to 77 (d up to 1.414) are full, 72 and 78 (d = 2.121) get " +
                                           fixed(coverage(72), 3) + ", which is " + std::to_string(std::lround(255 * coverage(72))) +
                                           ", and 71 and 79 (d = 2.828) get " + fixed(coverage(71), 3) + ", which is " +
                                           std::to_string(std::lround(255 * coverage(71))));
    demo::expectCleanEscape(app);
}

} // namespace
