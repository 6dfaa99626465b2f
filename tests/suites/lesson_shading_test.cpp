// The figures that the lessons of the four shading programs state (docs/lessons), each measured
// from the real program or worked out from its numbers, and found in the lesson's text: change
// the program or the page and the check fails.
#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <vector>

using demo::App;
using demo::Image;
using demo::Rgb;
using demo::fixed;

namespace {

// A number as the lessons write a coordinate: rounded to thousandths, no trailing zeros.
std::string coord(double v)
{
    char buf[40];
    snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000 + 0.0);
    return buf;
}

// The picture that a gallery line of programs.txt leads to from `before`.
Image galleryState(App &app, const std::string &name, const std::string &state, const Image &before)
{
    for (const demo::Picture &p : demo::program(name).pictures)
        if (p.state == state)
            return demo::act(app, p.actions, before);
    ADD_FAILURE() << name << " has no gallery picture " << state;
    return Image{};
}

// ---- material_mouse

// The lighting sum at the sphere's pole, the centre of the window, where the normal is (0, 0, 1):
// light 0 from the direction (1, 1, 1), shininess 25, white specular; the terms the program does
// not set are read from GL's starting state.
struct PoleLighting {
    double ndotl, ndoth, highlight, ambient;
    double channel(double diffuse) const { return ambient + ndotl * diffuse + highlight; }
};

PoleLighting poleLighting()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], matAmbient[4], emission[4], lightAmbient[4], lightDiffuse[4], lightSpecular[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, matAmbient);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    // The lesson's sum leaves these out, as GL starts them: no emission, no light ambient, a
    // white light.
    EXPECT_EQ(emission[0], 0.0f);
    EXPECT_EQ(lightAmbient[0], 0.0f);
    EXPECT_EQ(lightDiffuse[0], 1.0f);
    EXPECT_EQ(lightSpecular[0], 1.0f);
    const double l = 1 / std::sqrt(3.0), shininess = 25;
    PoleLighting p;
    p.ndotl = l;
    p.ndoth = (l + 1) / std::sqrt(2 * l * l + (l + 1) * (l + 1));   // h = l + (0, 0, 1), made unit
    p.highlight = std::pow(p.ndoth, shininess);
    p.ambient = global[0] * matAmbient[0];
    EXPECT_NEAR(global[0], 0.2, 1e-6);
    EXPECT_NEAR(matAmbient[0], 0.2, 1e-6);
    EXPECT_LESSON_SAYS("material_mouse", "global ambient " + coord(global[0]) + ", material ambient " + coord(matAmbient[0]));
    return p;
}

TEST(MaterialMouseLesson, TheWorkedPixelIsTheProgramsCentrePixel)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const PoleLighting p = poleLighting();
    const std::string nl = fixed(p.ndotl, 3), spec = fixed(p.highlight, 3), amb = fixed(p.ambient, 2);
    EXPECT_LESSON_SAYS("material_mouse", "n.l = " + nl);
    EXPECT_LESSON_SAYS("material_mouse", "n.h = " + fixed(p.ndoth, 3) + ", and " + fixed(p.ndoth, 3) + "^25 = " + spec);
    EXPECT_LESSON_SAYS("material_mouse", "Red: " + amb + " + " + nl + " * 0.6 + " + spec + " = " +
                                             fixed(p.channel(0.6), 3) + ", which is " +
                                             fixed(255 * p.channel(0.6), 1) + " of 255");
    EXPECT_LESSON_SAYS("material_mouse", "Green and blue: " + amb + " + " + nl + " * 0.5 + " + spec + " = " +
                                             fixed(p.channel(0.5), 3) + ", which is " +
                                             fixed(255 * p.channel(0.5), 1));
    EXPECT_LESSON_SAYS("material_mouse", "the sum is " + fixed(p.channel(1.0), 3) + ", " +
                                             fixed(255 * p.channel(1.0), 1) + " of 255");
    EXPECT_LESSON_SAYS("material_mouse", "keeps " + amb + " + " + spec + " = " + fixed(p.channel(0.0), 3));

    // The program's centre pixel at start (white), after one left press (0.6, 0.5, 0.5) and
    // after the fifth (red 0): as the lesson states it, and as the sum gives it. Lighting is
    // worked out at the pole vertex and interpolated, and the pixel's centre is within a pixel
    // of the pole, so the sum holds within the default tolerance.
    struct Case {
        int presses;
        double diffuse[3];
        Rgb said;
        const char *phrase;   // what the lesson says around the colour
    };
    const Case cases[] = {
        {0, {1.0, 1.0, 1.0}, {170, 170, 170}, "the program shows "},
        {1, {0.6, 0.5, 0.5}, {112, 97, 97}, "The program shows "},
        {5, {0.0, 0.5, 0.5}, {23, 97, 97}, "the centre pixel is "},
    };
    EXPECT_LESSON_SAYS("material_mouse", "the pixel in the centre of the window, (250, 250), after one left press");
    START(app, "material_mouse");
    Image img = app.settled();
    int pressed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " left presses");
        for (; pressed < c.presses; pressed++)
            img = demo::act(app, "click 1 250 250", img);
        Rgb sum = demo::rgb(p.channel(c.diffuse[0]), p.channel(c.diffuse[1]), p.channel(c.diffuse[2]));
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum)) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, c.said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", c.phrase + demo::str(c.said));
    }
    EXPECT_LESSON_SAYS("material_mouse", "Red reaches 0 at the fifth left press");
    EXPECT_LESSON_SAYS("material_mouse", "not (0, 97, 97)");
}

TEST(MaterialMouseLesson, TheStepsInSinglePrecision)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The program's step: a double 0.1 added to the stored float, the sum stored as a float.
    float c = 0.5f;
    std::string chain = "0.5";
    for (int press = 1; press <= 5; press++) {
        c += 0.1;
        char buf[40];
        snprintf(buf, sizeof buf, " -> %.9g", c);
        chain += buf;
        EXPECT_EQ(c > 1.0, press == 5) << "after press " << press << ": " << chain;
    }
    EXPECT_LESSON_SAYS("material_mouse", chain + " > 1.0: 0");
    volatile float nine = 0.9f, tenth = 0.1f;   // volatile: added at run time, in float
    EXPECT_EQ(nine + tenth, 1.0f);
    EXPECT_LESSON_SAYS("material_mouse", "in float, 0.9f + 0.1f is exactly 1");
    c = 0.0f;
    for (int press = 6; press <= 10; press++)
        c += 0.1;
    EXPECT_EQ(c, 0.5f);
    EXPECT_LESSON_SAYS("material_mouse", "After ten presses the component is exactly 0.5 again");
}

// ---- orbit_light

// Where GL puts the light (0, 0, 1.5, w) given under gluLookAt from (0, 0, 5) and then, when
// `rotated`, a turn of `spin` degrees about x: GL's own eye coordinates, read back.
std::string eyePosition(double spin, float w, bool rotated)
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    if (rotated)
        glRotated(spin, 1.0, 0.0, 0.0);
    const GLfloat position[] = {0.0, 0.0, 1.5, w};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLoadIdentity();
    GLfloat eye[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, eye);
    return "(" + coord(eye[0]) + ", " + coord(eye[1]) + ", " + coord(eye[2]) + ", " + coord(eye[3]) + ")";
}

TEST(OrbitLightLesson, TheLightAtNinetyDegreesIsBelowTheTorusOnScreenToo)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    EXPECT_EQ(eyePosition(90, 1, true), "(0, -1.5, -5, 1)");
    EXPECT_LESSON_SAYS("orbit_light", "move -5 along z: -> " + eyePosition(90, 1, true));
    EXPECT_LESSON_SAYS("orbit_light", "the same matrix gives " + eyePosition(90, 0, true) + ": the -5 drops out");
    std::string fixedLight = eyePosition(0, 1, false);   // given under the view alone
    EXPECT_LESSON_SAYS("orbit_light", "lands at " + fixedLight.substr(0, fixedLight.rfind(',')) +
                                          ") in eye coordinates");

    // On screen: 40 degrees of vertical field, the light 5 in front of the eye and 1.5 below.
    const double halfHeight = 5 * std::tan(20 * M_PI / 180), below = 250 * 1.5 / halfHeight;
    EXPECT_LESSON_SAYS("orbit_light", "spans 5 tan 20 = " + fixed(halfHeight, 2) + " units");
    EXPECT_LESSON_SAYS("orbit_light", "is " + fixed(below, 0) + " pixels below the window's centre");
    EXPECT_LESSON_SAYS("orbit_light", "Take spin = 90, after three presses");
    START(app, "orbit_light");
    Image img = app.settled();
    for (int press = 0; press < 3; press++)
        img = demo::act(app, "click 1 250 250", img);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            Rgb p = img.at(x, y);
            if (p.r < 40 && p.g > 180 && p.b > 180)   // the cyan marker
                sx += x, sy += y, n++;
        }
    ASSERT_TRUE(demo::pictureHolds(img, n > 0, "no cyan marker after three presses"));
    // The window's centre lies between pixels 249 and 250; the marker is 0.1 across, and its
    // pixels are centred within a pixel of the light's place.
    EXPECT_NEAR(sx / n, 249.5, 1.0);
    EXPECT_NEAR(sy / n, 249.5 + below, 1.0);
}

// ---- list_row: 25 pixels a unit in its 50-pixel-high window.

bool red(Rgb p) { return p.r > 200 && p.g < 20 && p.b < 20; }

// The window row that shows scene height y.
int rowOf(const Image &img, double y) { return img.height - 1 - (int)((y + 0.5) * 25); }

// The first red pixel of window row `row` from pixel `from` on; -1 where there is none.
int firstRed(const Image &img, int row, int from)
{
    for (int x = from; x < img.width; x++)
        if (red(img.at(x, row)))
            return x;
    return -1;
}

// The runs of red along window row `row`.
int redRuns(const Image &img, int row)
{
    int runs = 0;
    for (int x = 0; x < img.width; x++)
        if (red(img.at(x, row)) && (x == 0 || !red(img.at(x - 1, row))))
            runs++;
    return runs;
}

// The window row that the one-pixel line lies on (y = 0.5 falls between two); -1 for none.
int lineRow(const Image &img)
{
    for (int row : {rowOf(img, 0.5), rowOf(img, 0.5) + 1})
        if (red(img.at(img.width - 1, row)))
            return row;
    return -1;
}

TEST(ListRowLesson, TheRowAndTheLineWhereTheLessonPutsThem)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 25, step = 1.5;
    EXPECT_LESSON_SAYS("list_row", "shows x from 0 to " + coord(650 / perUnit) + ", " + coord(perUnit) + " pixels a unit");
    EXPECT_LESSON_SAYS("list_row", "each next one " + fixed(step * perUnit, 1) + " pixels further on");
    EXPECT_LESSON_SAYS("list_row", "the tenth from x = " + fixed(9 * step, 1));
    EXPECT_LESSON_SAYS("list_row", "after 10 calls: M * T(" + coord(10 * step) + ")");
    START(app, "list_row");
    Image first = galleryState(app, "list_row", "first", app.settled());
    const int bottom = rowOf(first, 0.02);
    for (int k = 0; k < 10; k++) {   // each triangle's left edge, 37.5 pixels apart
        double edge = k * step * perUnit;   // where it falls on a pixel centre, either side may win
        EXPECT_NEAR(firstRed(first, bottom, std::max(0, (int)edge - 3)), edge, 1.0) << "triangle " << k;
    }
    EXPECT_EQ(redRuns(first, bottom), 10);
    int line = lineRow(first);
    ASSERT_TRUE(demo::pictureHolds(first, line >= 0, "no line reaching the right edge"));
    const int lineStart = firstRed(first, line, (int)((9 * step + 0.6) * perUnit));
    EXPECT_EQ(lineStart, (int)(10 * step * perUnit));
    EXPECT_TRUE(demo::colourAt(first, lineStart - 1, line, Rgb{0, 0, 0})) << "the gap before the line";
    for (int x = lineStart; x < first.width; x++)
        ASSERT_TRUE(demo::colourAt(first, x, line, Rgb{255, 0, 0})) << "the line to the right edge";
    EXPECT_LESSON_SAYS("list_row", "it starts at pixel " + std::to_string(lineStart) + ", where the row ends");

    Image second = galleryState(app, "list_row", "exposed", first);
    EXPECT_EQ(firstRed(second, bottom, 0), lineStart);
    EXPECT_LESSON_SAYS("list_row", "the row starts at x = 15: pixel " + std::to_string(lineStart) + " again");
    const int shown = redRuns(second, bottom);
    EXPECT_EQ(shown, 8);   // from x = 15, 16.5, ..., 25.5
    EXPECT_TRUE(demo::colourAt(second, second.width - 1, bottom, Rgb{255, 0, 0})) << "the last one cut at the edge";
    EXPECT_LESSON_SAYS("list_row", "Eight triangles show, the last cut at the right edge");
    for (int row : {rowOf(second, 0.5), rowOf(second, 0.5) + 1})   // no line between the triangles
        EXPECT_EQ(redRuns(second, row), shown) << "row " << row;

    Image third = galleryState(app, "list_row", "exposed-twice", second);
    EXPECT_TRUE(demo::pictureHolds(third, third.allBlack(), "the third picture is not black"));
    EXPECT_LESSON_SAYS("list_row", "A second expose starts at x = 30 and the window is black");
}

// ---- shaded_triangle: 500 x 500 shows 0 to 30 both ways.

TEST(ShadedTriangleLesson, TheCentroidIsAThirdOfEachCorner)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 500 / 30.0, centroid = (5 + 25 + 5) / 3.0;
    EXPECT_LESSON_SAYS("shaded_triangle", "a unit is " + fixed(perUnit, 1) + " pixels");
    EXPECT_LESSON_SAYS("shaded_triangle", "is (" + fixed(centroid, 2) + ", " + fixed(centroid, 2) + "): b = c = 1/3");
    EXPECT_LESSON_SAYS("shaded_triangle", "255 / 20 = " + fixed(255 / 20.0, 2) + " levels a unit");
    const int px = (int)(centroid * perUnit), py = 500 - 1 - (int)(centroid * perUnit);
    EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")");

    START(app, "shaded_triangle");
    Image img = app.settled();
    // The weights at that pixel's centre, from the corners (5, 5) red, (25, 5) green, (5, 25) blue.
    double x = (px + 0.5) / perUnit, y = (500 - 1 - py + 0.5) / perUnit;
    double b = (x - 5) / 20, c = (y - 5) / 20;
    EXPECT_TRUE(demo::colourAt(img, px, py, demo::rgb(1 - b - c, b, c)));
    const Rgb said{85, 85, 85};
    EXPECT_TRUE(demo::colourAt(img, px, py, said, demo::kExact)) << "the lesson's figure";
    EXPECT_LESSON_SAYS("shaded_triangle", "each channel is 255 / 3 = " + std::to_string(said.r));
    EXPECT_LESSON_SAYS("shaded_triangle", "the program shows " + demo::str(said) + " there");
    EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is " + demo::str(said) + " on Mesa 22.3 and on Mesa 25 alike");
}

} // namespace
