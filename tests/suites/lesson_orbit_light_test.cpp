// docs/lessons/orbit_light.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo_frame.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way.
#define main program_main
namespace orbit_light_src {
// True: the light given with w = 0, as the directional experiment has it.
bool directional = false;
void lightAt(GLenum light, GLenum pname, GLfloat *v)
{
    if (directional)
        v[3] = 0;
    glLightfv(light, pname, v);
}
#define glLightfv(light, pname, v) lightAt(light, pname, v)
#include "../../shading/orbit_light.cpp"
#undef glLightfv
}
#undef main

#include "lesson_shading.h"
#include "lesson_probes.h"

using demo::App;
using demo::Call;
using demo::Image;
using demo::Rgb;
using demo::fixed;
using demo::num;

namespace {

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
    return "(" + num(eye[0], 3) + ", " + num(eye[1], 3) + ", " + num(eye[2], 3) + ", " + num(eye[3], 3) + ")";
}

// The cyan marker's pixels: their count and mean place.
struct Marker {
    int n = 0;
    double x = 0, y = 0;
};

bool cyan(Rgb p) { return p.r < 40 && p.g > 180 && p.b > 180; }

Marker markerOf(const Image &img)
{
    Marker m;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (cyan(img.at(x, y)))
                m.x += x, m.y += y, m.n++;
    if (m.n)
        m.x /= m.n, m.y /= m.n;
    return m;
}

// The torus's brightest level at start and after six presses, worked out from GL's starting
// material and the torus's vertices: the light on the axis 1.5 in front of or behind the
// centre, the vertex normals of glutSolidTorus(0.275, 0.85, 8, 15) every 45 degrees round the
// tube, in a cut through it (across: away from the axis; along: towards the eye).
struct TubeVertex {
    int side;             // the normal's angle round the tube, in 45 degrees, 0 pointing out
    double across, along, ndotl;
};

constexpr double kTube = 0.275, kRing = 0.85, kLightAlong = 1.5;   // as orbit_light draws and lights it

constexpr int kSides = 8;

TubeVertex brightestSeenVertex(double lightAlong)
{
    const double tube = kTube, ring = kRing, eyeAlong = 5, pi = std::acos(-1.0);
    TubeVertex best{-1, 0, 0, -1};
    for (int k = 0; k < kSides; k++) {
        const double nx = std::cos(k * 2 * pi / kSides), nz = std::sin(k * 2 * pi / kSides);
        const double x = ring + tube * nx, z = tube * nz;
        if (nx * -x + nz * (eyeAlong - z) <= 0)   // turned away from the eye: hidden
            continue;
        const double lx = -x, lz = lightAlong - z, d = std::hypot(lx, lz);
        const double ndotl = std::max(0.0, (nx * lx + nz * lz) / d);
        if (ndotl > best.ndotl)
            best = TubeVertex{k, x, z, ndotl};
    }
    return best;
}

int brightestTorusLevel(const Image &img)
{
    int top = 0;
    for (const Rgb &p : img.pixels)
        if (!cyan(p))
            top = std::max(top, (int)p.r);
    return top;
}

// ---- The maths

// The program's display run by its own functions at spin 90: GL keeps the light's position as
// the modelview matrix of glLightfv's moment made it, (0, -1.5, -5, 1), and draws with it; a
// later change of the matrix does not move it. With w = 0 the move drops out.
TEST(OrbitLightRules, GLTransformsTheLightAtGlLightfvAndKeepsIt)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto positionAt = [](int spin, bool directional) {
        freshState();
        orbit_light_src::init();
        orbit_light_src::reshape(kSize, kSize);
        orbit_light_src::spin = spin;
        orbit_light_src::directional = directional;
        orbit_light_src::display();
        orbit_light_src::directional = false;
        GLfloat p[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, p);
        return std::vector<float>{p[0], p[1], p[2], p[3]};
    };
    auto near = [](std::vector<float> a, std::vector<float> b) {
        for (size_t i = 0; i < a.size(); i++)
            if (std::fabs(a[i] - b[i]) > 1e-5)
                return false;
        return true;
    };
    EXPECT_TRUE(near(positionAt(90, false), {0, -1.5f, -5, 1})) << "three presses";
    EXPECT_TRUE(near(positionAt(90, true), {0, -1.5f, 0, 0})) << "w = 0: the -5 drops out";
    EXPECT_TRUE(near(positionAt(180, true), {0, 0, -1.5f, 0})) << "the directional experiment after six presses";
    EXPECT_TRUE(near(positionAt(180, false), {0, 0, -6.5f, 1})) << "the unchanged light after six presses";
    const Rgb lit = pixel(250, 250 + 206);
    glTranslatef(3, 3, 3);   // after the drawing: the light stays
    GLfloat p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[2], -6.5f) << "not transformed again";
    (void)lit;
    // gluLookAt from (0, 0, 5) to the origin, y up, is a move of -5 along z; a matrix keeps a
    // move's distances in its fourth column.
    freshState();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const std::vector<float> move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_EQ(std::vector<float>(m, m + 16), move);
    // GL's starting light and material: no dimming with distance, no specular.
    const int first = glutGetWindow();
    const int fresh = glutCreateWindow("fresh");
    GLfloat constant = 0, linear = -1, quadratic = -1, spec[4], diffuse[4], ambient[4];
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &linear);
    glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quadratic);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glutDestroyWindow(fresh);
    glutSetWindow(first);
    EXPECT_EQ(constant, 1.0f);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_EQ(quadratic, 0.0f);
    EXPECT_EQ(spec[0], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    // The directional light from behind lights no visible side: the torus all level 10.
    positionAt(180, true);
    int ten = 0, torus = 0;
    for (int y = 100; y < 400; y += 3)
        for (int x = 50; x < 450; x += 3) {
            const Rgb q = pixel(x, y);
            if (q == Rgb{0, 0, 0} || q.b > q.r + 20)   // the background, the cyan marker
                continue;
            torus++;
            ten += q == Rgb{10, 10, 10};
        }
    EXPECT_GT(torus, 1000);
    EXPECT_EQ(ten, torus) << "only the ambient, 0.2 * 0.2 = 0.04: level 10";
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("orbit_light", "A light's position is a point like any other: GL multiplies it by the modelview matrix of the "
                                      "moment `glLightfv` is called and keeps the result, in eye coordinates.");
    EXPECT_LESSON_SAYS("orbit_light", "The difference shows in the matrix: GL keeps each matrix as 4 x 4 numbers, and a move's "
                                      "distances sit in its fourth column, which multiplies the w of the point it is applied to. So a "
                                      "move adds w times its distance: it moves a point (w = 1) but not a direction (w = 0). Rotations "
                                      "turn both.");
    EXPECT_LESSON_SAYS("orbit_light", "When `glLightfv` runs, the modelview matrix is the view of `gluLookAt` times the rotation. "
                                      "`gluLookAt` from (0, 0, 5) towards the origin, with y up, is a move of -5 along z.");
    EXPECT_LESSON_SAYS("orbit_light", "That is where GL lights from while the torus is drawn; it does not transform the light again.");
    EXPECT_LESSON_SAYS("orbit_light", "How bright the torus gets follows from material_mouse's lighting sum with GL's starting material: "
                                      "0.2 * 0.2 = 0.04 of ambient everywhere, plus 0.8 * n.l of diffuse where the surface faces the "
                                      "light, and no highlight anywhere, since the specular is 0. GL does not dim a light with its "
                                      "distance unless the program asks (its attenuation starts at 1).");
    EXPECT_LESSON_SAYS("orbit_light", "The position goes through the view and the rotation at this moment; GL keeps the result.");
    EXPECT_LESSON_SAYS("orbit_light", "The directional light lights no side you see, since every one faces away from it, so none of "
                                      "them gets any diffuse light, and GL's starting specular of 0 gives no highlight anywhere, here "
                                      "or in the unchanged program: the whole torus shows only the ambient, 0.2 of the light model "
                                      "times 0.2 of the material, 0.04, which is level 10.");
    EXPECT_LESSON_SAYS("orbit_light", "The position is transformed when `glLightfv` is called, not when you draw.");
}

// The light's numbers as the program hands them to GL, read from a trace of three presses: its
// projection, the view's move, the turn each press adds and the position; the light's path
// worked out from them as "The maths" does.
TEST(OrbitLightLesson, TheTracedCallsGiveTheViewTheTurnAndThePosition)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int presses = 3;
    std::vector<Call> calls = demo::traceRun("orbit_light", [&](App &app) {
        for (int k = 0; k < presses; k++) {
            app.click(1, 250, 250);
            app.idle();
        }
    });
    const std::vector<Call> turns = demo::callsNamed(calls, "glRotated"), moves = demo::callsNamed(calls, "glTranslated");
    std::vector<double> angles;   // each drawing's turn, a window drawn twice counted once
    for (const Call &c : turns) {
        EXPECT_EQ(c.arg("x"), 1.0) << c.text;
        if (angles.empty() || angles.back() != c.arg("angle"))
            angles.push_back(c.arg("angle"));
    }
    ASSERT_EQ(angles.size(), (size_t)presses + 1);
    ASSERT_FALSE(moves.empty());
    const double step = angles[1] - angles[0], spin = angles[presses];
    EXPECT_EQ(spin, presses * step);
    EXPECT_LESSON_SAYS("orbit_light", "Each left press turns the light " + num(step, 3) + " degrees about the x axis.");
    for (const demo::Animation &a : demo::program("orbit_light").animations) {
        EXPECT_CAPTION_SAYS(a.caption, num(step, 3) + " degrees a press");
    }

    // gluPerspective as GL got it: fovy from m5 = cot(fovy / 2), near and far from m10 and m14.
    std::vector<double> m;
    for (const Call &c : calls)
        if (c.name == "glMultMatrixd" && m.empty())
            m = arrayArg(c, "m");
    ASSERT_EQ(m.size(), 16u);
    const double pi = std::acos(-1.0), fovy = 2 * std::atan(1 / m[5]) * 180 / pi;
    const double zNear = m[14] / (m[10] - 1), zFar = m[14] / (m[10] + 1);
    std::vector<Call> cube = demo::traceRun("smooth_cube", [](App &) {});
    double cubeFovy = 0;
    for (const Call &c : cube)
        if (c.name == "glMultMatrixd" && !cubeFovy)
            cubeFovy = 2 * std::atan(1 / arrayArg(c, "m")[5]) * 180 / pi;
    EXPECT_LESSON_SAYS("orbit_light", "(which asks for " + fixed(cubeFovy, 0) + " degrees); here `gluPerspective(" + fixed(fovy, 0) +
                                          ", w / h, " + fixed(zNear, 0) + ", " + fixed(zFar, 0) + ")` sees " + fixed(fovy, 0) +
                                          " degrees from the bottom of the window to its top, is as wide as the window's shape "
                                          "asks, and keeps what lies " + fixed(zNear, 0) + " to " + fixed(zFar, 0) +
                                          " units in front of the eye.");

    // The view's move, the position, and the light's path through the rotation and the move.
    const double tz = moves[0].arg("z");
    std::vector<double> pos;
    for (const Call &c : calls)
        if (c.name == "glLightfv" && pos.empty())
            pos = arrayArg(c, "params");
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_EQ(pos[2], kLightAlong) << "the light the worked levels put on the torus's axis";
    // The torus of the first drawing: a strip round the ring for each side of the tube, the
    // sides the worked levels take.
    size_t first = 0;
    while (first < calls.size() && calls[first].name != "glClear")
        first++;
    int strips = 0;
    for (size_t i = first + 1; i < calls.size() && calls[i].name != "glClear"; i++)
        if (calls[i].name == "glDrawElements" && calls[i].text.find("GL_TRIANGLE_STRIP") != std::string::npos)
            strips++;
    EXPECT_EQ(strips, kSides);
    const double a = spin * pi / 180, y2 = pos[1] * std::cos(a) - pos[2] * std::sin(a), z2 = pos[1] * std::sin(a) + pos[2] * std::cos(a);
    const std::string position = "(" + listed(pos, 4) + ")";
    const std::string turned = "(" + num(pos[0], 3) + ", " + num(y2, 3) + ", " + num(z2, 3) + ", " + num(pos[3], 3) + ")";
    const std::string eye = "(" + num(pos[0], 3) + ", " + num(y2, 3) + ", " + num(z2 + tz * pos[3], 3) + ", " + num(pos[3], 3) + ")";
    EXPECT_EQ(eye, eyePosition(spin, (float)pos[3], true)) << "as GL puts it";
    EXPECT_LESSON_SAYS("orbit_light", "`gluLookAt` from (0, 0, " + num(-tz, 3) + ") towards the origin, with y up, is a move of " +
                                          num(tz, 3) + " along z. Take spin = " + num(spin, 3) + ", after three presses, and the position " +
                                          position + ":");
    const std::string s90 = num(spin, 3);
    EXPECT_LESSON_SAYS("orbit_light", "rotate " + s90 + " about x: y' = y cos " + s90 + " - z sin " + s90 + " = " + num(y2, 3) +
                                          " z' = y sin " + s90 + " + z cos " + s90 + " = " + num(z2, 3) + " " + position + " -> " +
                                          turned + " move " + num(tz, 3) + " along z: -> " + eye);
    EXPECT_LESSON_SAYS("orbit_light", "So in eye coordinates the light is " + num(-y2, 3) + " below the line of sight and " +
                                          num(-(z2 + tz), 3) + " in front of the eye:");
    EXPECT_LESSON_SAYS("orbit_light", "w = " + num(pos[3], 3) + ": a light at a place, " + num(pos[2], 3) +
                                          " along z from the origin of whatever frame it is given in.");
    const double half = -tz * std::tan(fovy / 2 * pi / 180);
    EXPECT_LESSON_SAYS("orbit_light", "vertical field of " + fixed(fovy, 0) + " degrees, at a depth of " + num(-tz, 3) +
                                          " the window's half-height spans " + num(-tz, 3) + " tan " + fixed(fovy / 2, 0) + " = " +
                                          fixed(half, 2) + " units, so " + num(-y2, 3) + " below the centre is " +
                                          fixed(250 * -y2 / half, 0) + " pixels below");

    // The directional experiment's position.
    demo::Options o;
    o.executable = demo::experimentPath("orbit_light", "directional");
    std::vector<Call> directional = demo::traceRun("orbit_light", [](App &) {}, o);
    std::vector<double> dir;
    for (const Call &c : directional)
        if (c.name == "glLightfv" && dir.empty())
            dir = arrayArg(c, "params");
    ASSERT_EQ(dir.size(), 4u);
    EXPECT_LESSON_SAYS("orbit_light", "tell a positional light (w = " + num(pos[3], 3) + ") from a directional one (w = " +
                                          num(dir[3], 3) + ") by the picture.");
    EXPECT_LESSON_SAYS("orbit_light", "Give the position with w = " + num(dir[3], 3) + " instead of " + num(pos[3], 3) + ",");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("orbit_light", "directional"),
                        "w = " + num(dir[3], 3) + " where " + num(pos[3], 3) + " was meant");
    EXPECT_LESSON_SAYS("orbit_light", "With w = " + num(dir[3], 3) + " the same matrix gives");
    EXPECT_LESSON_SAYS("orbit_light", "in eye coordinates: the view's move of " + num(tz, 3) + " drops out,");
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

TEST(OrbitLightLesson, GLsStartingMaterialGivesTheBrightestLevels)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // GL's starting material and light 0's attenuation, read back: the program sets none of them.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat diffuse[4], ambient[4], specular[4], emission[4], global[4], constant, linear, quadratic;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &linear);
    glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quadratic);
    for (int c = 0; c < 3; c++) {
        EXPECT_FLOAT_EQ(diffuse[c], 0.8f) << "channel " << c;
        EXPECT_FLOAT_EQ(ambient[c], 0.2f) << "channel " << c;
        EXPECT_EQ(specular[c], 0.0f) << "channel " << c;
        EXPECT_EQ(emission[c], 0.0f) << "channel " << c;
    }
    EXPECT_EQ(constant, 1.0f);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_EQ(quadratic, 0.0f);
    EXPECT_LESSON_SAYS("orbit_light", "GL's grey starting material, [diffuse](glossary.md#ambient-diffuse-and-specular) " +
                                          num(diffuse[0], 3) + ", ambient " + num(ambient[0], 3) + " and specular " +
                                          num(specular[0], 3) + " in each channel");
    const double amb = global[0] * ambient[0];
    EXPECT_LESSON_SAYS("orbit_light", num(global[0], 3) + " * " + num(ambient[0], 3) + " = " + fixed(amb, 2) +
                                          " of ambient everywhere, plus " + num(diffuse[0], 3) + " * n.l of diffuse");
    EXPECT_LESSON_SAYS("orbit_light", "no highlight anywhere, since the specular is " + num(specular[0], 3));
    EXPECT_LESSON_SAYS("orbit_light", "its attenuation starts at " + num(constant, 3));
    EXPECT_LESSON_SAYS("orbit_light", "`glutSolidTorus(0.275, 0.85, 8, 15)`");

    // At start the light is 1.5 in front: the brightest seen vertex is the one turned 45 degrees
    // towards the hole. After six presses, 1.5 behind: the innermost one.
    const TubeVertex front = brightestSeenVertex(kLightAlong), behind = brightestSeenVertex(-kLightAlong);
    const double turn = 360.0 / kSides, frontAngle = front.side * 2 * std::acos(-1.0) / kSides;
    EXPECT_LESSON_SAYS("orbit_light", "draws a tube of radius " + num(kTube, 3) + " round a ring of radius " + num(kRing, 3) + ", with " +
                                          std::to_string(kSides) + " sides round the tube, so there is a vertex [normal](glossary.md#normal) every " +
                                          num(turn, 3) + " degrees round it");
    EXPECT_LESSON_SAYS("orbit_light", "At start the light is " + num(kLightAlong, 3) +
                                          " in front of the torus's centre. The brightest vertices are those whose normals are turned " +
                                          num(std::fabs(90 - front.side * turn), 3) + " degrees from the eye towards the hole, " +
                                          fixed(-std::cos(frontAngle), 3) + " towards the axis and " + fixed(std::sin(frontAngle), 3) +
                                          " towards the eye.");
    EXPECT_LESSON_SAYS("orbit_light", "After six presses the light is " + num(kLightAlong, 3) + " behind the centre.");
    EXPECT_LESSON_SAYS("orbit_light", "The torus has only " + std::to_string(kSides) + " sides");
    EXPECT_LESSON_SAYS("orbit_light", "GL's starting specular of " + num(specular[0], 3) + " gives no highlight");
    EXPECT_EQ(front.side, 3);
    EXPECT_EQ(behind.side, 4);
    const double c45 = std::cos(std::acos(-1.0) / 4), sumFront = amb + diffuse[0] * front.ndotl,
                 sumBehind = amb + diffuse[0] * behind.ndotl;
    START(app, "orbit_light");
    Image start = app.settled();
    Image six = demo::act(app, "click 1 250 250 6", start);
    const int atStart = brightestTorusLevel(start), afterSix = brightestTorusLevel(six);
    EXPECT_NEAR(atStart, 255 * sumFront, 1.0) << "the worked level, the start's brightest pixel";
    EXPECT_NEAR(afterSix, 255 * sumBehind, 1.0) << "the worked level, the brightest after six presses";
    EXPECT_EQ(atStart, 204);
    EXPECT_EQ(afterSix, 83);
    EXPECT_LESSON_SAYS("orbit_light", "0.85 - 0.275 * " + fixed(c45, 3) + " = " + fixed(front.across, 3) + " from the axis and 0.275 * " +
                                          fixed(c45, 3) + " = " + fixed(front.along, 3) + " in front, so the light is " +
                                          fixed(front.across, 3) + " across and 1.5 - " + fixed(front.along, 3) + " = " +
                                          fixed(1.5 - front.along, 3) + " ahead of them, " +
                                          fixed(std::hypot(front.across, 1.5 - front.along), 3) + " away, and n.l = " + fixed(c45, 3) +
                                          " * (" + fixed(front.across, 3) + " + " + fixed(1.5 - front.along, 3) + ") / " +
                                          fixed(std::hypot(front.across, 1.5 - front.along), 3) + " = " + fixed(front.ndotl, 3));
    EXPECT_LESSON_SAYS("orbit_light", "Then " + fixed(amb, 2) + " + " + num(diffuse[0], 3) + " * " + fixed(front.ndotl, 3) + " = " +
                                          fixed(sumFront, 3) + ", which is [level](glossary.md#level) " + std::to_string(atStart) +
                                          ", the start picture's brightest pixel");
    const double dBehind = std::hypot(behind.across, 1.5);
    EXPECT_NEAR(behind.along, 0.0, 1e-12) << "the innermost vertex, at the torus's depth";
    EXPECT_LESSON_SAYS("orbit_light", "0.85 - 0.275 = " + fixed(behind.across, 3) + " from the axis");
    EXPECT_LESSON_SAYS("orbit_light", "the light is " + fixed(behind.across, 3) + " across and 1.5 behind them, " + fixed(dBehind, 3) +
                                          " away, so n.l = " + fixed(behind.across, 3) + " / " + fixed(dBehind, 3) + " = " +
                                          fixed(behind.ndotl, 3) + ", and " + fixed(amb, 2) + " + " + num(diffuse[0], 3) + " * " +
                                          fixed(behind.ndotl, 3) + " = " + fixed(sumBehind, 3) + ", level " + std::to_string(afterSix));
}

// ---- Experiments: directional

// The directional experiment: w = 0 turns the light at six presses into a direction from
// straight behind; the torus then shows its ambient alone, where the positional light lights
// the inside of the hole.
TEST(OrbitLightLesson, ADirectionalLightFromBehindLeavesOnlyTheAmbient)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    EXPECT_LESSON_SAYS("orbit_light", "The same matrix now gives " + eyePosition(180, 0, true) + " in eye coordinates");
    EXPECT_LESSON_SAYS("orbit_light", "The unchanged light, at " + eyePosition(180, 1, true) + ", sits 1.5 behind the torus");
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], matAmbient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, matAmbient);
    const double ambient = global[0] * matAmbient[0];
    const Rgb level = demo::rgb(ambient, ambient, ambient);
    EXPECT_LESSON_SAYS("orbit_light", "the whole torus shows only the ambient, " + num(global[0], 3) + " of the light model times " +
                                          num(matAmbient[0], 3) + " of the material, " + fixed(ambient, 2) + ", which is level " +
                                          std::to_string(level.r));

    // Everything not black or the marker is the ambient grey, exactly; the unchanged program's
    // brightest torus pixel, on the inside of the hole, is the lesson's level.
    auto brightest = [](const Image &img) {
        int top = 0;
        for (const Rgb &p : img.pixels)
            if (!cyan(p))
                top = std::max(top, (int)p.r);
        return top;
    };
    demo::Options o;
    o.executable = demo::experimentPath("orbit_light", "directional");
    START(variant, "orbit_light", o);
    Image v = demo::act(variant, "click 1 250 250 6", variant.settled());
    const int other = v.count([&](Rgb p) { return p != Rgb{0, 0, 0} && p != level && !cyan(p); });
    EXPECT_TRUE(demo::pictureHolds(v, other == 0, std::to_string(other) + " pixels are neither black, the ambient nor the marker"));
    EXPECT_GT(v.count([&](Rgb p) { return p == level; }), 40000) << "the torus in its ambient grey";
    EXPECT_EQ(brightest(v), level.r);
    EXPECT_LESSON_SAYS("orbit_light", "`./demos try orbit_light directional click 1 250 250 6`");
    EXPECT_LESSON_SAYS("orbit_light", demo::str(level) + ", the same as every other pixel of it");
    EXPECT_LESSON_SAYS("orbit_light", "only the ambient " + fixed(ambient, 2) + " is left, everywhere");
    demo::expectCleanEscape(variant);   // its window has the same title as the next one's

    START(app, "orbit_light");
    Image u = demo::act(app, "click 1 250 250 6", app.settled());
    const int lit = brightest(u);
    EXPECT_EQ(lit, 83);
    EXPECT_LESSON_SAYS("orbit_light", "onto the inside of the ring, up to level " + std::to_string(lit) + " (see \"The maths\")");
    // The caption in programs.txt says the same.
    EXPECT_CAPTION_SAYS(demo::experimentCaption("orbit_light", "directional"), "only its ambient, level " + std::to_string(level.r));
}

// ---- Questions

// Question 1: after nine presses the light is straight above the torus, the marker 206 pixels
// above the centre.
TEST(OrbitLightLesson, AfterNinePressesTheLightIsAboveTheTorus)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int presses = 9;
    const std::string eye = eyePosition(30 * presses, 1, true);
    EXPECT_EQ(eye, "(0, 1.5, -5, 1)");
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);   // the rotation alone, as GL does it
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30 * presses, 1.0, 0.0, 0.0);
    const GLfloat position[] = {0.0, 0.0, 1.5, 1.0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLoadIdentity();
    GLfloat turned[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, turned);
    EXPECT_LESSON_SAYS("orbit_light", "After " + std::to_string(presses) + " presses, spin = " + std::to_string(30 * presses) +
                                          ": the rotation takes (0, 0, 1.5, 1) to (" + num(turned[0], 3) + ", " + num(turned[1], 3) +
                                          ", " + num(turned[2], 3) + ", " + num(turned[3], 3) + "), and the view to " + eye + ", " +
                                          num(turned[1], 3) + " above the line of sight.");
    const double above = 250 * 1.5 / (5 * std::tan(20 * M_PI / 180));
    EXPECT_LESSON_SAYS("orbit_light", "The marker is centred " + fixed(above, 0) + " pixels above the window's centre, at about row " +
                                          fixed(249.5 - above, 0));
    EXPECT_LESSON_SAYS("orbit_light", "`./demos run orbit_light click 1 250 250 9`");
    START(app, "orbit_light");
    Image img = demo::act(app, "click 1 250 250 9", app.settled());
    Marker m = markerOf(img);
    ASSERT_TRUE(demo::pictureHolds(img, m.n > 0, "no cyan marker after nine presses"));
    EXPECT_NEAR(m.x, 249.5, 1.0);
    EXPECT_NEAR(m.y, 249.5 - above, 1.0);
}

} // namespace
