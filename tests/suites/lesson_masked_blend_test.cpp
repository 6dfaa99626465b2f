// docs/lessons/masked_blend.md, checked: each figure and rule the page states, measured from the program
// (its runs, its traces, its own functions in this process) and found in the page's words, so
// that the page and the program cannot drift apart. One banner a heading of the page, in its order.
#include "actions.h"
#include "apitrace.h"
#include "capabilities.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tools/gallery.h"
#include "demo_frame.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there), main renamed out of the way. One copy serves every
// test of the page: each wrapper below only notes what the program does on the way, except the
// depth mask's, which obeys the program unless a test says otherwise, and the swap, which does
// nothing, so that the frame stays in the back buffer the probes read (in the single-buffered
// window of the sphere's tests a swap would do nothing either).
#define main program_main
namespace masked_blend_src {
// False: the depth-writes experiment, as if glDepthMask(GL_FALSE) were not there.
bool depthMaskObeyed = true;
// Every glMaterialfv call, in order: init's specular and shininess, then display's emission
// and diffuse colour of the sphere and then of the cube.
struct MaterialCall { GLenum pname; std::array<GLfloat, 4> v; };
std::vector<MaterialCall> materialCalls;
void noteMaterial(GLenum pname, const GLfloat *v)
{
    MaterialCall c{pname, {0, 0, 0, 0}};
    for (int i = 0; i < (pname == GL_SHININESS ? 1 : 4); i++)
        c.v[i] = v[i];
    materialCalls.push_back(c);
}
// The sphere glutSolidSphere is given, and a mark in the feedback before each list is drawn.
double sphereRadius = NAN;
int sphereSlices = 0, sphereStacks = 0;
bool markLists = false;
// The matrices each list is drawn under, the last drawing's.
GLdouble modelview[16], projection[16];
GLint viewport[4];
void noteList()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}
// The first diffuse colour and emission display gives (the sphere's), init's specular colour,
// shininess and light position.
GLfloat sphereDiffuse[4], sphereEmission[4], specular[4], shininess = NAN, lightPosition[4];
bool diffuseGiven = false, emissionGiven = false;
void noteLighting(GLenum pname, const GLfloat *v)
{
    const int n = pname == GL_SHININESS ? 1 : 4;
    GLfloat *to = pname == GL_SPECULAR ? specular : pname == GL_SHININESS ? &shininess
                : pname == GL_DIFFUSE && !diffuseGiven ? (diffuseGiven = true, sphereDiffuse)
                : pname == GL_EMISSION && !emissionGiven ? (emissionGiven = true, sphereEmission) : nullptr;
    if (to)
        std::copy(v, v + n, to);
}
#define glDepthMask(flag) glDepthMask(depthMaskObeyed ? (flag) : GL_TRUE)
#define glMaterialfv(face, pname, v) (noteMaterial(pname, v), noteLighting(pname, v), glMaterialfv(face, pname, v))
#define glutSwapBuffers() ((void)0)
#define glutSolidSphere(r, slices, stacks) \
    (sphereRadius = (r), sphereSlices = (slices), sphereStacks = (stacks), glutSolidSphere(r, slices, stacks))
#define glCallList(list) ((list) == sphereList ? noteList() : (void)0, \
                          (markLists ? glPassThrough((GLfloat)(list)) : (void)0), glCallList(list))
#define glLightfv(light, pname, v) \
    ((pname) == GL_POSITION ? (void)std::copy(v, v + 4, lightPosition) : (void)0, glLightfv(light, pname, v))
#include "../../blending/masked_blend.cpp"
#undef glDepthMask
#undef glMaterialfv
#undef glutSwapBuffers
#undef glutSolidSphere
#undef glCallList
#undef glLightfv
}
#undef main

#include "lesson_blending.h"
#include "lesson_probes.h"

using demo::Image;
using demo::Rgb;
using demo::fixed;
using demo::folded;
using demo::num;

namespace {

// ---- The idea

// The program's frame drawn by its own functions: lit (without lighting the same sphere is
// the current colour), its depths cleared to the far end each frame, the cube blended with
// GL_SRC_ALPHA, GL_ONE and tested against the sphere but not against itself.
TEST(MaskedBlendRules, TheDepthTestTheMaskAndTheAdditiveBlend)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto depthAt = [](int x, int y) {
        GLfloat d = -1;
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    auto frame = [&](bool lit, bool obeyed) {
        freshState();
        masked_blend_src::init();
        masked_blend_src::reshape(kSize, kSize);
        if (!lit)
            glDisable(GL_LIGHTING);
        masked_blend_src::depthMaskObeyed = obeyed;
        masked_blend_src::display();
        masked_blend_src::depthMaskObeyed = true;
    };
    frame(true, true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "switched on once, in init";
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GT(depthBits, 0);
    const Rgb sphere = pixel(265, 240), cube = pixel(320, 200);
    EXPECT_EQ(sphere, (Rgb{189, 189, 10}));
    EXPECT_NEAR(depthAt(10, 10), 1.0, 1e-6) << "where nothing is drawn the depth is the cleared far end";
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes) << "display sets the mask back before the next frame's clear";
    // A second frame over depths of 0 everywhere: its clear puts them back at the far end.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    masked_blend_src::display();
    EXPECT_EQ(pixel(265, 240), sphere) << "each frame starts with every depth at the far end";
    // Lighting off: the sphere in the current colour, white.
    frame(false, true);
    EXPECT_EQ(pixel(265, 240), (Rgb{255, 255, 255})) << "the colours come from lighting";
    // The cube writing depth: its front faces hide its back ones, and the pixel darkens.
    frame(true, false);
    EXPECT_EQ(pixel(320, 200), (Rgb{6, 151, 151}));
    EXPECT_NE(cube, pixel(320, 200));
    EXPECT_EQ(pixel(265, 240), sphere) << "in front of the cube, the sphere is the same either way";
    // glDepthMask(GL_FALSE) stops glClear from clearing depth.
    freshState();
    glEnable(GL_DEPTH_TEST);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);   // depth 0.5
    glDepthMask(GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    EXPECT_NEAR(depthAt(250, 250), 0.5, 1e-6) << "the clear left the depth";
    glDisable(GL_DEPTH_TEST);
    // GL_SRC_ALPHA, GL_ONE: src * alpha added to what is there; it can only brighten, and clamps.
    freshState();
    glClearColor(100 / 255.0f, 200 / 255.0f, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(0.5f, 0.5f, 0, 0.6f);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    EXPECT_EQ(pixel(250, 250), (Rgb{100 + 77, 255, 0})) << "100 + 0.5 * 0.6 * 255, and 200 + 76.5 clamped at 255";
    EXPECT_LESSON_SAYS("masked_blend", "The depth test needs three things, and this program has all of them: a window with a depth "
                                       "buffer (`GLUT_DEPTH` in `glutInitDisplayMode`), the test switched on, once, in `init` "
                                       "(`glEnable(GL_DEPTH_TEST)`), and the depths cleared with the colours at the start of every "
                                       "frame (`glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)`), so that each frame starts with "
                                       "every pixel's depth at the far end.");
    EXPECT_LESSON_SAYS("masked_blend", "The colours come from GL's lighting, which [material_mouse](material_mouse.md) teaches in full.");
    EXPECT_LESSON_SAYS("masked_blend", "The cube is blended with `glBlendFunc(GL_SRC_ALPHA, GL_ONE)`:");
    EXPECT_LESSON_SAYS("masked_blend", "`glDepthMask(GL_FALSE)` keeps the depth test but stops depth writes, so the cube is tested "
                                       "against the sphere and never against itself.");
    EXPECT_LESSON_SAYS("masked_blend", "`glDepthMask(GL_FALSE)` also stops `glClear` from clearing depth. This program sets it back to "
                                       "`GL_TRUE` before the next frame's clear.");
    EXPECT_LESSON_SAYS("masked_blend", "With `GL_ONE` as the [destination factor](glossary.md#source-and-destination) the cube can only "
                                       "brighten; colours clamp at 255 (the green above), and several such layers soon wash out.");
}

// ---- The maths

// The lighting numbers of "The maths", as GL has them after the program's init and display:
// the materials it gives (noted on the way), the light, GL's ambient defaults that it leaves,
// the blend factors; and the pixels they make, drawn by the program's functions.
TEST(MaskedBlendLesson, TheLightingNumbersAreTheOnesGLGets)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    materialCalls.clear();
    GLfloat lightModel[4], ambient[4], light[4], shininess;
    GLint src = 0, dst = 0;
    Image start = drawInProcess(500, 500, init, unchanged, reshape, display, [&] {
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, lightModel);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetLightfv(GL_LIGHT0, GL_POSITION, light);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
    });
    auto given = [](GLenum pname) {
        std::vector<std::array<GLfloat, 4>> v;
        for (const MaterialCall &c : materialCalls)
            if (c.pname == pname)
                v.push_back(c.v);
        return v;
    };
    const auto emission = given(GL_EMISSION), diffuse = given(GL_DIFFUSE), specular = given(GL_SPECULAR);
    ASSERT_EQ(emission.size(), 2u) << "the sphere's, then the cube's";
    ASSERT_EQ(diffuse.size(), 2u) << "the sphere's, then the cube's";
    ASSERT_EQ(specular.size(), 1u) << "init's";
    EXPECT_TRUE(given(GL_AMBIENT).empty()) << "the material's ambient colour is GL's";
    const auto &sphereGlow = emission[0], &cubeGlow = emission[1], &sphereColour = diffuse[0], &cubeColour = diffuse[1];
    const double top = topLevel(), alpha = cubeColour[3];
    // Each channel alike: the light model's ambient and the material's.
    for (int c = 1; c < 3; c++) {
        EXPECT_EQ(lightModel[c], lightModel[0]);
        EXPECT_EQ(ambient[c], ambient[0]);
    }
    const double ga = lightModel[0], ma = ambient[0];
    const std::string product = num(ga) + " * " + num(ma);

    // Emission.
    EXPECT_TRUE(sphereGlow[0] == 0 && sphereGlow[1] == 0 && sphereGlow[2] == 0);
    EXPECT_EQ(cubeGlow[1], cubeGlow[2]) << "the cube's green and blue alike";
    EXPECT_LESSON_SAYS("masked_blend", "The sphere's is " + num(sphereGlow[0]) + " (`mat_zero`); the cube's, " +
                                           triple(cubeGlow[0], cubeGlow[1], cubeGlow[2]) + ", adds");
    const double backFace = (ga * ma + cubeGlow[1]) * alpha * top;
    // Worked out after the terms and the blending it uses.
    EXPECT_LESSON_SAYS("masked_blend", "(" + num(cubeGlow[1]) + " + " + product + ") * " + num(alpha) + " * " + num(top) + " = " +
                                           demo::fixed(backFace, 2) + ", so " + std::to_string((int)lround(backFace)) +
                                           " [levels](glossary.md#level)");
    EXPECT_LT(demo::lessonText("masked_blend").find("The cube is blended with"),
              demo::lessonText("masked_blend").find("(" + num(cubeGlow[1]) + " + " + product + ") * " + num(alpha)))
        << "the back face's figure comes before the blending that gives its " << num(alpha);
    // Ambient: the sphere's blue, away from the highlight, is that term alone.
    const Rgb sphere = start.at(265, 240);
    EXPECT_EQ(sphereColour[2], 0) << "no blue in the sphere's diffuse colour";
    EXPECT_EQ(sphere.b, (int)lround(ga * ma * top));
    EXPECT_LESSON_SAYS("masked_blend", "a global ambient light (part of GL's light model, lighting every object), " + num(ga) +
                                           " in each channel unless the program sets it, times the material's ambient colour, " +
                                           num(ma) + " by default. So every surface gets " + product + " = " + num(ga * ma) +
                                           " of its full brightness, lit side or not. The sphere's diffuse colour " +
                                           triple(sphereColour[0], sphereColour[1], sphereColour[2]) +
                                           " has no blue, so away from the highlight its blue is this term alone: at pixel " +
                                           said(265, 240) + " it is " + product + " * " + num(top) + " = " + num(ga * ma * top, 1) +
                                           ", which is " + std::to_string(sphere.b) + " in whole [levels](glossary.md#level)");
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.b) + ": the sphere's diffuse colour " +
                                           triple(sphereColour[0], sphereColour[1], sphereColour[2]) +
                                           " has no blue, and no cube light gets through the depth test there, so blue is "
                                           "the ambient term alone, " + product + " * " + num(top) + " = " + num(ga * ma * top, 1));
    // Specular: white, and the shininess init gives.
    EXPECT_TRUE(specular[0][0] == 1 && specular[0][1] == 1 && specular[0][2] == 1);
    EXPECT_EQ(given(GL_SHININESS).at(0)[0], shininess);
    EXPECT_LESSON_SAYS("masked_blend", "which `init` sets to white with a shininess of " + num(shininess));
    // The light: a direction (w = 0), from the upper right and the viewer's side.
    EXPECT_TRUE(light[0] > 0 && light[1] > 0 && light[2] > 0);
    EXPECT_LESSON_SAYS("masked_blend", "with w = " + num(light[3]) + ", as here, it is a direction");
    EXPECT_LESSON_SAYS("masked_blend", "This light shines from " + triple(light[0], light[1], light[2]) +
                                           ", the upper right and the viewer's side, fixed in");
    // The blend: the cube's alpha for the source, all of the destination.
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_LESSON_SAYS("masked_blend", "new = src * " + num(alpha) + " + dst * " + num(1));
    EXPECT_LESSON_SAYS("masked_blend", "The " + num(alpha) + " is the [alpha](glossary.md#alpha) of the cube's diffuse colour");
    // Red: the cube has none but the ambient term's, so many faces, so many steps of it.
    EXPECT_TRUE(cubeColour[0] == 0 && cubeGlow[0] == 0);
    const double redPerFace = ga * ma * alpha * top;
    const Rgb cube = start.at(320, 200);
    EXPECT_EQ(cube.r, 2 * lround(redPerFace)) << "the front face and the back one";
    EXPECT_LESSON_SAYS("masked_blend", "its only red is the ambient term, " + product + ". Each face that covers a pixel adds " +
                                           product + " * " + num(alpha) + " * " + num(top) + " = " + demo::fixed(redPerFace, 2) +
                                           ", so " + std::to_string(lround(redPerFace)) + " levels of red");
    EXPECT_LESSON_SAYS("masked_blend", "is " + demo::str(cube) + ": red " + std::to_string(cube.r) + ", two faces");
}

TEST(MaskedBlendLesson, WithDepthWritesTheCubeKeepsOneFaceWhereTheNearOneCameFirst)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "masked_blend");
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    Image plain = drawInProcess(500, 500, init, unchanged, reshape, display);
    EXPECT_TRUE(demo::samePicture(plain, app.settled(), demo::kExact));   // the same drawing

    depthMaskObeyed = false;
    Image writes = drawInProcess(500, 500, init, unchanged, reshape, display);
    depthMaskObeyed = true;
    EXPECT_TRUE(demo::colourAt(writes, 320, 200, Rgb{6, 151, 151}, demo::kTolerance));
    EXPECT_EQ(writes.at(320, 200).r, plain.at(320, 200).r / 2) << "one face of the two";
    EXPECT_LESSON_SAYS("masked_blend", demo::str(writes.at(320, 200)));
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(320, 200) + " drops to " + demo::str(writes.at(320, 200)) + ", red " +
                                           std::to_string(writes.at(320, 200).r) + ", one face instead of two");
    // The back face that the depth writes drop, turned from the light, added its ambient and
    // emission alone, weighted by the alpha 0.6: the green and blue that the front face leaves.
    const double backFace = (0.2 * 0.2 + 0.3) * 0.6 * 255;
    for (int c : {1, 2})
        EXPECT_EQ(plain.at(320, 200)[c] - writes.at(320, 200)[c], (int)lround(backFace)) << "channel " << c;
    EXPECT_LESSON_SAYS("masked_blend", "(0.3 + 0.2 * 0.2) * 0.6 * 255 = " + demo::fixed(backFace, 2) + ", so " +
                                           std::to_string((int)lround(backFace)) + " [levels](glossary.md#level)");
    // Nowhere brighter, and the sphere untouched at start.
    int brighter = 0;
    for (size_t i = 0; i < plain.pixels.size(); i++) {
        Rgb w = writes.pixels[i], p = plain.pixels[i];
        brighter += w.r > p.r || w.g > p.g || w.b > p.b;
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_TRUE(demo::colourAt(writes, 265, 240, plain.at(265, 240), demo::kExact));
}

// The diffuse term: the diffuse colour times the light's times the cosine of the angle between
// the normal and the direction to the light, nothing from behind. A white square lit from
// straight ahead (no ambient), its normal turned 0, 60, 90 and 120 degrees away.
TEST(MaskedBlendRules, TheDiffuseTermIsTheCosineOfTheAngle)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLfloat zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0};
    const struct {
        double degrees;
        int level;
    } cases[] = {{0, 255}, {60, 128}, {90, 0}, {120, 0}};
    for (const auto &c : cases) {
        freshState();
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const double t = c.degrees * M_PI / 180;
        glNormal3d(sin(t), 0, cos(t));
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
        GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        EXPECT_NEAR(pixel(250, 250).r, c.level, 1) << c.degrees << " degrees";
    }
    EXPECT_LESSON_SAYS("masked_blend", "The diffuse term is the material's diffuse colour times the light's (white, for `GL_LIGHT0`) "
                                       "times how squarely the surface faces the light: the cosine of the angle between the surface's "
                                       "[normal](glossary.md#normal) and the direction to the light, 1 when it faces the light, 0 "
                                       "edge-on, nothing from behind.");
}

TEST(MaskedBlendLesson, TheCubeAddsSixtyPercentOfItsLightPerFace)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "masked_blend");
    Image start = app.settled();
    app.key('a');
    Image end = app.waitPicture([&](const Image &i) { return i.at(265, 240).b > 100; },
                                "the cube in front at (265, 240)");
    end = app.settled();

    // Red in the cube is the ambient term alone: light-model ambient 0.2 times the default
    // material ambient 0.2, weighted by the cube's alpha 0.6, in 8-bit levels, per face.
    const int redPerFace = (int)lround(0.2 * 0.2 * 0.6 * 255);
    EXPECT_EQ(redPerFace, 6);
    EXPECT_LESSON_SAYS("masked_blend", "0.2 * 0.2 * 0.6 * 255 = 6.12");
    const Rgb sphere = start.at(265, 240), both = end.at(265, 240), cube = end.at(320, 200);
    EXPECT_TRUE(demo::colourAt(end, 320, 200, Rgb{12, 203, 203}, demo::kTolerance));
    EXPECT_EQ(cube.r, 2 * redPerFace) << "two faces, front and back";
    EXPECT_TRUE(demo::colourAt(start, 265, 240, Rgb{189, 189, 10}, demo::kTolerance));
    EXPECT_TRUE(demo::colourAt(end, 265, 240, Rgb{201, 255, 135}, demo::kTolerance));
    EXPECT_EQ(both.r, sphere.r + 2 * redPerFace) << "the sphere stays under the cube's light";
    EXPECT_EQ(both.g, 255) << "green clamps";
    for (auto [what, c] : {std::pair{"at start", sphere}, std::pair{"at the end", both},
                           std::pair{"cube alone", cube}})
        EXPECT_LESSON_SAYS("masked_blend", demo::str(c)) << what;
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(265, 240));
    EXPECT_LESSON_SAYS("masked_blend", "pixel " + said(320, 200));
    // Green would pass the top level: the sphere's and the cube's light together clamp.
    EXPECT_GT(sphere.g + cube.g, both.g);
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.r) + " + " + std::to_string(2 * redPerFace) + " = " +
                                           std::to_string(both.r) + " in red, and green has reached the " +
                                           std::to_string(both.g) + " ceiling");
    EXPECT_LESSON_SAYS("masked_blend", "colours clamp at " + std::to_string(both.g) + " (the green above)");

    // The specular term: in the sphere's highlight every channel gains, blue too, which the
    // diffuse colour has none of.
    const Rgb highlight = start.at(240, 258);
    EXPECT_TRUE(demo::colourAt(start, 240, 258, Rgb{255, 255, 172}, demo::kTolerance));
    EXPECT_GT(highlight.b, sphere.b + 100) << "the highlight's blue, beyond the ambient";
    EXPECT_LESSON_SAYS("masked_blend", "at pixel " + said(240, 258) + " the sphere is " + demo::str(highlight));
}

TEST(MaskedBlendLesson, ARunIsFortyStepsThatCrossAtTheTwentieth)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kInProcessSize,
                        kInProcessSize);
    solidZ = MAXZ;
    transparentZ = MINZ;
    const float sphereFrom = solidZ, cubeFrom = transparentZ;
    int steps = 0;
    float atTwenty = NAN, cubeAtTwenty = NAN;
    for (float before = solidZ + 1; before != solidZ && steps < 1000; ) {
        before = solidZ;
        animate();
        if (solidZ != before && ++steps == 20)
            atTwenty = solidZ, cubeAtTwenty = transparentZ;
    }
    EXPECT_EQ(steps, 40);
    const std::string step = std::to_string(ZINC).substr(0, 3);
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(steps) + " steps of " + step);
    EXPECT_EQ(transparentZ, -solidZ);
    EXPECT_NEAR(solidZ, cubeFrom, 1e-5);
    EXPECT_NEAR(transparentZ, sphereFrom, 1e-5);
    EXPECT_LESSON_SAYS("masked_blend", "moves the sphere from " + num(sphereFrom) + " to " + num(solidZ) + " and the cube from " +
                                           num(cubeFrom) + " to " + num(transparentZ) + " in " + std::to_string(steps) +
                                           " steps of " + step);
    char end[32];
    snprintf(end, sizeof end, "%.7f", solidZ);
    EXPECT_STREQ(end, "-8.0000019");
    EXPECT_LESSON_SAYS("masked_blend", end);
    // The step has no exact float: the float the program adds is not the number it names.
    EXPECT_NE((double)(float)ZINC, ZINC);
    EXPECT_LESSON_SAYS("masked_blend", "after step " + std::to_string(steps) + " the sphere is at " + std::string(end) + " (" + step +
                                           " has no exact float, and the error adds up)");
    EXPECT_LT(fabsf(atTwenty), 1e-5f);
    EXPECT_LESSON_SAYS("masked_blend", "after step 20");
    // How near to 0 both are then, rounded up to a millionth.
    const double within = ceil(std::max(fabsf(atTwenty), fabsf(cubeAtTwenty)) * 1e6) / 1e6;
    EXPECT_LESSON_SAYS("masked_blend", "Both are at depth " + num(atTwenty) + " (to within " + demo::fixed(within, 6) + ") after step 20");
}

// masked_blend's sphere colours worked out as GL makes them: lit at the corners of
// glutSolidSphere's triangles, and mixed across each triangle by the weights of the pixel's
// centre. The corners come back from GL by feedback, and the sums, from the program's numbers,
// are checked against their colours and against the program's pixels.

// A number as the lessons write it: up to `places` decimals, no trailing zeros.
std::string trimmed(double v, int places = 3)
{
    std::string s = fixed(v, places);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string v3(const double *v, int places = 3)
{
    return "(" + trimmed(v[0], places) + ", " + trimmed(v[1], places) + ", " + trimmed(v[2], places) + ")";
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void unit(double v[3])
{
    const double n = std::sqrt(dot(v, v));
    for (int i = 0; i < 3; i++)
        v[i] /= n;
}

// One corner of a triangle as GL feeds it back: its window place and depth, its lit colour.
struct Corner {
    double x, y, depth;
    double rgb[3];
};
using Triangle = std::array<Corner, 3>;

// The program's start frame drawn in this process, its picture, and the sphere's triangles fed
// back by the same drawing.
struct Start {
    Image picture;
    std::vector<Triangle> sphere;
};

Start drawStart()
{
    using namespace masked_blend_src;
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kSize, kSize);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPushMatrix();
        glLoadIdentity();
    }
    solidZ = MAXZ;
    transparentZ = MINZ;
    init();
    reshape(kSize, kSize);
    Start s;
    display();
    glFinish();
    std::vector<unsigned char> px((size_t)kSize * kSize * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    s.picture.width = s.picture.height = kSize;
    for (int y = kSize - 1; y >= 0; y--)
        for (int x = 0; x < kSize; x++) {
            const unsigned char *p = &px[((size_t)y * kSize + x) * 3];
            s.picture.pixels.push_back(Rgb{p[0], p[1], p[2]});
        }

    std::vector<GLfloat> fb(1 << 20);
    glFeedbackBuffer((GLsizei)fb.size(), GL_3D_COLOR, fb.data());
    glRenderMode(GL_FEEDBACK);
    markLists = true;
    display();
    markLists = false;
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0) << "the feedback buffer overflowed or stayed empty";
    GLfloat list = 0;
    for (GLint i = 0; i < n;) {
        if (fb[i] == (GLfloat)GL_PASS_THROUGH_TOKEN) {
            list = fb[i + 1];
            i += 2;
        } else if (fb[i] == (GLfloat)GL_POLYGON_TOKEN) {
            const int count = (int)fb[i + 1];
            EXPECT_EQ(count, 3) << "a sphere of triangles";
            if (list == (GLfloat)sphereList && count == 3) {
                Triangle t;
                for (int k = 0; k < 3; k++) {
                    const GLfloat *p = &fb[i + 2 + 7 * k];   // x, y, depth, then RGBA
                    t[k] = Corner{p[0], p[1], p[2], {p[3], p[4], p[5]}};
                }
                s.sphere.push_back(t);
            }
            i += 2 + 7 * count;
        } else {
            ADD_FAILURE() << "a feedback token other than a polygon or a mark: " << fb[i];
            break;
        }
    }
    for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(m);
        glPopMatrix();
    }
    glPopAttrib();
    return s;
}



// The lighting sum of one channel for a normal n (in eye coordinates, length 1) with the
// program's numbers: the light model's ambient times the material's, the diffuse term, the
// specular term n.h^shininess where the side faces the light, each channel held at 1.
struct Lighting {
    double ambient[3], diffuse[3], emission[3], specular[3], shininess;
    double l[3], h[3];   // the light's direction and the halfway direction, length 1

    double ndotl(const double n[3]) const { return dot(n, l); }
    double highlight(const double n[3]) const { return ndotl(n) > 0 ? std::pow(std::max(dot(n, h), 0.0), shininess) : 0; }
    double channel(const double n[3], int c) const
    {
        const double v = emission[c] + ambient[c] + std::max(ndotl(n), 0.0) * diffuse[c] + highlight(n) * specular[c];
        return std::clamp(v, 0.0, 1.0);
    }
};

// The lighting as the program sets it up (noted on the way) and GL's defaults it leaves; the eye
// is GL's default, infinitely far along +z.
Lighting programLighting()
{
    using namespace masked_blend_src;
    Lighting g;
    GLfloat model[4], material[4], light[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    GLfloat lightSpecular[4];
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    for (int c = 0; c < 3; c++) {
        g.ambient[c] = (double)model[c] * material[c];
        g.diffuse[c] = (double)sphereDiffuse[c] * light[c];
        g.emission[c] = sphereEmission[c];
        g.specular[c] = (double)specular[c] * lightSpecular[c];
        g.l[c] = lightPosition[c];
    }
    g.shininess = shininess;
    unit(g.l);
    const double eye[3] = {0, 0, 1};
    for (int c = 0; c < 3; c++)
        g.h[c] = g.l[c] + eye[c];
    unit(g.h);
    return g;
}

// A corner of the sphere's tessellation: stack i from the near pole, slice j round the axis,
// and the round sphere's normal there.
struct LatticeCorner {
    int stack = -1, slice = -1;
    double n[3] = {0, 0, 0};
    double off = 1e9;   // how far, in pixels, its projection lies from the corner fed back
};

// The lattice corner whose window place is that of the fed-back corner.
LatticeCorner latticeCorner(const Corner &fed)
{
    using namespace masked_blend_src;
    LatticeCorner best;
    for (int i = 0; i <= sphereStacks; i++)
        for (int j = 0; j < sphereSlices; j++) {
            const double t = M_PI * i / sphereStacks, f = 2 * M_PI * j / sphereSlices;
            const double n[3] = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
            GLdouble wx, wy, wz;
            gluProject(sphereRadius * n[0], sphereRadius * n[1], sphereRadius * n[2], modelview, projection, viewport, &wx, &wy, &wz);
            const double off = std::hypot(wx - fed.x, wy - fed.y) + kSize * std::fabs(wz - fed.depth);
            if (off < best.off) {
                best.stack = i, best.slice = j, best.off = off;
                std::copy(n, n + 3, best.n);
            }
        }
    return best;
}

// The sphere's nearest triangle over the pixel's centre, and the centre's weights in it.
struct Covering {
    const Triangle *t = nullptr;
    double w[3] = {0, 0, 0};
};

Covering covering(const std::vector<Triangle> &sphere, int px, int py)
{
    const double cx = px + 0.5, cy = kSize - 1 - py + 0.5;   // GL counts rows from the bottom
    Covering best;
    for (const Triangle &t : sphere) {
        const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        if (std::fabs(area) < 1e-9)
            continue;   // the poles' slivers
        double w[3], depth = 0;
        for (int k = 0; k < 3; k++) {
            const Corner &a = t[(k + 1) % 3], &b = t[(k + 2) % 3];
            w[k] = ((b.x - a.x) * (cy - a.y) - (cx - a.x) * (b.y - a.y)) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0)
            continue;
        for (int k = 0; k < 3; k++)
            depth += w[k] * t[k].depth;
        double bestDepth = 2;
        if (best.t)
            for (int k = 0; k < 3; k++)
                bestDepth = k ? bestDepth + best.w[k] * (*best.t)[k].depth : best.w[k] * (*best.t)[k].depth;
        if (depth < bestDepth) {   // the depth test keeps the nearest
            best.t = &t;
            std::copy(w, w + 3, best.w);
        }
    }
    return best;
}

// The round sphere's normal at the point under the pixel's centre.
void roundNormal(int px, int py, double n[3])
{
    using namespace masked_blend_src;
    GLdouble ox, oy, oz;
    gluUnProject(px + 0.5, kSize - 1 - py + 0.5, 0, modelview, projection, viewport, &ox, &oy, &oz);
    const double r = sphereRadius;
    n[0] = ox / r, n[1] = oy / r, n[2] = std::sqrt(r * r - ox * ox - oy * oy) / r;
}


// The lit colours GL gives the sphere's corners are the sum of the four terms with the program's
// numbers, at the round sphere's normal there; the pixels are those colours mixed by the weights
// of the pixel's centre, and not the sum at the pixel's own point of the round sphere.
TEST(MaskedBlendSphere, ItsPixelsAreTheCornersColoursMixed)
{
    // Measured on llvmpipe of Mesa 22.3; zink of Mesa 22.3 crashes feeding the lit sphere back.
    SKIP_OFF_THE_MEASURED_GL_AFTER(demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ALPHA | GLUT_DEPTH, kSize, kSize));
    using namespace masked_blend_src;
    Start s = drawStart();
    const Lighting g = programLighting();
    ASSERT_EQ(s.sphere.size() > 0, true) << "no sphere triangles fed back";
    // The sphere's modelview only moves it: its normals reach eye coordinates unturned.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(modelview[c * 4 + r], r == c ? 1.0 : 0.0);

    EXPECT_LESSON_SAYS("masked_blend", "GL adds up the four terms only at the corners of the sphere's triangles");
    EXPECT_LESSON_SAYS("masked_blend", "`glutSolidSphere(" + trimmed(sphereRadius) + ", " + std::to_string(sphereSlices) + ", " +
                                           std::to_string(sphereStacks) + ")` cuts the sphere into " + std::to_string(sphereSlices) +
                                           " slices round its axis, which points at you, and " + std::to_string(sphereStacks) +
                                           " stacks from its near pole to its far one, and gives each corner the round sphere's normal "
                                           "there, pointing straight out from the centre");
    EXPECT_LESSON_SAYS("masked_blend", "h, halfway between the light's direction " + v3(g.l) + " and the eye's, which GL takes as (0, 0, 1), is " +
                                           v3(g.h));

    EXPECT_LESSON_SAYS("masked_blend", "the term is n.h to the power of the shininess, n.h^" + trimmed(g.shininess) +
                                           ", and nothing on a side turned away from the light");
    // Every corner of every triangle: a lattice corner, lit as the sum says.
    double worst = 0;
    for (const Triangle &t : s.sphere)
        for (const Corner &c : t) {
            const LatticeCorner lc = latticeCorner(c);
            EXPECT_LT(lc.off, 0.01) << "a corner off the lattice at (" << c.x << ", " << c.y << ")";
            for (int k = 0; k < 3; k++)
                worst = std::max(worst, std::fabs(g.channel(lc.n, k) - c.rgb[k]));
        }
    EXPECT_LT(worst * 255, 0.5) << "a corner's colour is not the lighting sum at its normal";

    const char *ordinal[] = {"pole", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
    START(app, "masked_blend");
    const Image shown = app.settled();
    struct Case {
        int x, y, channel;
        int said, round;   // the lesson's figure, and the round sphere's
    };
    std::vector<int> levels;
    for (const Case &k : {Case{265, 240, 0, 189, 192}, Case{240, 258, 2, 172, 246}}) {
        SCOPED_TRACE("pixel (" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")");
        const Covering cov = covering(s.sphere, k.x, k.y);
        ASSERT_TRUE(cov.t) << "no sphere triangle over the pixel";
        double mixed = 0, mixedRgb[3] = {0, 0, 0};
        LatticeCorner lc[3];
        std::string normals, nls, nhs, values, weights, terms;
        for (int c = 0; c < 3; c++) {
            lc[c] = latticeCorner((*cov.t)[c]);
            for (int ch = 0; ch < 3; ch++)
                mixedRgb[ch] += cov.w[c] * g.channel(lc[c].n, ch);
        }
        // The corners in the order of their weights, the heaviest first.
        int order[3] = {0, 1, 2};
        std::sort(order, order + 3, [&](int a, int b) { return cov.w[a] > cov.w[b]; });
        for (int o : order) {
            const double v = g.channel(lc[o].n, k.channel);
            mixed += cov.w[o] * v;
            auto add = [](std::string &to, const std::string &what, bool last) { to += (to.empty() ? "" : last ? " and " : ", ") + what; };
            const bool last = o == order[2];
            add(normals, v3(lc[o].n), last);
            add(nls, fixed(g.ndotl(lc[o].n), 3), last);
            add(nhs, fixed(dot(lc[o].n, g.h), 3), last);
            add(values, trimmed(v, 3), last);
            add(weights, trimmed(cov.w[o], 3), last);
            terms += (terms.empty() ? "" : " + ") + trimmed(cov.w[o], 3) + " * " + trimmed(v, 3);
        }
        EXPECT_NEAR(cov.w[0] + cov.w[1] + cov.w[2], 1.0, 1e-9);
        EXPECT_LESSON_SAYS("masked_blend", "each weighed by its share: the area of the small triangle the pixel's centre makes with the other "
                                           "two corners, over the whole triangle's; the three weights add up to 1");
        const int level = (int)std::lround(255 * mixed);
        const Rgb pixel = s.picture.at(k.x, k.y);
        EXPECT_EQ(level, k.said) << "the mixed colour, rounded";
        levels.push_back(level);
        EXPECT_EQ(pixel[k.channel], k.said) << "the pixel drawn in this process";
        EXPECT_TRUE(demo::colourAt(shown, k.x, k.y, demo::rgb(mixedRgb[0], mixedRgb[1], mixedRgb[2]), demo::kExact))
            << "the program's pixel is the corners' colours mixed";
        double n[3];
        roundNormal(k.x, k.y, n);
        const int round = (int)std::lround(255 * g.channel(n, k.channel));
        EXPECT_EQ(round, k.round) << "the sum at the round sphere's point";
        EXPECT_NE(round, level) << "the round sphere's sum is the pixel's";

        int rings[3];
        for (int c = 0; c < 3; c++)
            rings[c] = lc[c].stack;
        std::sort(rings, rings + 3);
        ASSERT_TRUE(rings[0] >= 1 && rings[2] <= 8) << "a corner at a pole or past the equator";
        const std::string ringsSaid = rings[0] == rings[2] ? std::string("the ") + ordinal[rings[0]] + " ring"
                                                           : std::string("the ") + ordinal[rings[0]] + " and " + ordinal[rings[2]] + " rings";
        EXPECT_LESSON_SAYS("masked_blend", "pixel (" + std::to_string(k.x) + ", " + std::to_string(k.y) +
                                               ") lies in a triangle with corners on " + ringsSaid + " from the near pole");
        EXPECT_LESSON_SAYS("masked_blend", "Their normals are " + normals);
        EXPECT_LESSON_SAYS("masked_blend", "The pixel's centre weighs them " + weights);
        EXPECT_LESSON_SAYS("masked_blend", terms + " = " + fixed(mixed, 3) + ", which is " + fixed(255 * mixed, 2) + " of 255, stored as " +
                                               std::to_string(level));
        EXPECT_LESSON_SAYS("masked_blend", "The sum with the round sphere's own normal at the pixel gives " + std::to_string(round));
        if (k.channel == 0) {   // red, and green alike: the highlight adds next to nothing
            double most = 0;
            for (int c = 0; c < 3; c++)
                most = std::max(most, g.highlight(lc[c].n));
            EXPECT_LT(most, 0.0001);
            EXPECT_EQ(pixel.g, pixel.r);
            EXPECT_LESSON_SAYS("masked_blend", "with n.l = " + nls + ", red and green are " + trimmed(g.ambient[0], 2) + " + " +
                                                   trimmed(g.diffuse[0], 2) + " * n.l (the highlight, n.h^" + trimmed(g.shininess) +
                                                   ", is below 0.0001 at all three): " + values);
        } else {   // blue: the ambient term and the highlight; red and green held at 1
            for (int c = 0; c < 3; c++) {
                EXPECT_EQ(g.channel(lc[c].n, 0), 1.0);
                EXPECT_GT(g.ambient[0] + std::max(g.ndotl(lc[c].n), 0.0) * g.diffuse[0] + g.highlight(lc[c].n), 1.0);
            }
            EXPECT_EQ(pixel.r, 255);
            EXPECT_EQ(pixel.g, 255);
            EXPECT_EQ(g.diffuse[2], 0);
            EXPECT_LESSON_SAYS("masked_blend", "Red and green pass 1 at all three corners and are held at 1, so 255. Blue is " +
                                                   trimmed(g.ambient[2], 2) + " + n.h^" + trimmed(g.shininess) + " alone: with n.h = " +
                                                   nhs + " it is " + values);
        }
    }
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_LESSON_SAYS("masked_blend", "**Where the " + std::to_string(levels[0]) + " and the " + std::to_string(levels[1]) +
                                           " come from.**");
    demo::expectCleanEscape(app);
}

// The worked pixels come after the page has said what their terms are: each term is explained
// before its first use, and the worked paragraphs after all four terms and the light.
TEST(MaskedBlendSphere, EachTermIsExplainedBeforeItIsUsed)
{
    const std::string page = demo::lessonText("masked_blend");
    struct Case {
        const char *explained, *used;
    };
    const Case cases[] = {
        {"- The diffuse term", "That cosine is written n.l"},
        {"That cosine is written n.l", "n.l ="},
        {"- The specular term", "n.h"},
        {"- Emission is light", "emission"},
        {"The cube is blended with", "(0.3 + 0.2 * 0.2) * 0.6 * 255 = 52.02"},
        {"The light's position has a fourth number", "**Where the 203 comes from.**"},
        {"- The specular term", "**Where the 189 and the 172 come from.**"},
        {"The light's position has a fourth number", "**Where the 189 and the 172 come from.**"},
        {"made unit length, is", "h, halfway between the light's direction"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.explained) + " before " + c.used);
        const size_t explained = page.find(c.explained), used = page.find(c.used);
        ASSERT_NE(explained, std::string::npos);
        ASSERT_NE(used, std::string::npos);
        EXPECT_LT(explained, used);
    }
}

// The highlight magnified: the gallery's crop centred on the pixel worked out above, the start
// picture on the left and the end one on the right, each pixel a block, as the committed files
// have them; at start the highlight shows in it, from the sphere's plain yellow to its palest.
TEST(MaskedBlendSphere, TheHighlightIsShownMagnifiedAroundItsWorkedPixel)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const std::string gallery = demo::sourceDir() + "/docs/gallery/";
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.edges.size(), 1u);
    const demo::Edge &e = p.edges[0];
    const int px = 240, py = 258, half = demo::kEdgeSize / 2;
    EXPECT_EQ(e.x + half, px) << "the crop is not centred on the worked pixel";
    EXPECT_EQ(e.y + half, py) << "the crop is not centred on the worked pixel";
    Image edge, left, right;
    ASSERT_TRUE(edge.load(gallery + demo::edgeFile(p)));
    ASSERT_TRUE(left.load(gallery + "masked_blend-" + e.smooth + ".png"));
    ASSERT_TRUE(right.load(gallery + "masked_blend-" + e.plain + ".png"));
    const int side = demo::kEdgeSize * demo::kEdgeScale;
    ASSERT_EQ(edge.height, side);
    EXPECT_TRUE(demo::samePicture(edge.crop(0, 0, side, side),
                                  left.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
    EXPECT_TRUE(demo::samePicture(edge.crop(edge.width - side, 0, side, side),
                                  right.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
    // The worked pixel's block, at the crop's centre, is the worked colour.
    EXPECT_TRUE(demo::colourAt(edge, half * demo::kEdgeScale + 1, half * demo::kEdgeScale + 1, Rgb{255, 255, 172}, demo::kExact));
    // The highlight is seen: blue climbs from near the ambient term's 10 to past the worked 172.
    int least = 255, most = 0;
    const Image start = left.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize);
    for (int y = 0; y < start.height; y++)
        for (int x = 0; x < start.width; x++)
            least = std::min(least, start.at(x, y).b), most = std::max(most, start.at(x, y).b);
    EXPECT_LT(least, 40) << "the crop holds no plain yellow";
    EXPECT_GT(most, 172) << "the crop holds no brighter highlight than the worked pixel";
    EXPECT_LESSON_SAYS("masked_blend", "The " + std::to_string(demo::kEdgeSize) + " x " + std::to_string(demo::kEdgeSize) +
                                           " pixels around pixel (" + std::to_string(px) + ", " + std::to_string(py) + "), magnified " +
                                           std::to_string(demo::kEdgeScale) + " times");
    EXPECT_LESSON_SAYS("masked_blend", "blue from " + std::to_string(least) + " to " + std::to_string(most));
    EXPECT_CAPTION_SAYS(e.caption, "the sphere's highlight around pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")");
}

// At the end of a run the magnified crop is white in the middle and pale green towards its
// edges: its red and blue are lowest away from the centre, where the sphere's highlight is.
TEST(MaskedBlendLesson, AtTheEndTheHighlightCropIsWhiteInTheMiddlePaleGreenAtItsEdges)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.edges.size(), 1u);
    const demo::Edge &e = p.edges[0];
    Image end;
    ASSERT_TRUE(end.load(demo::sourceDir() + "/docs/gallery/masked_blend-" + e.plain + ".png"));
    const Image crop = end.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize);
    const double centre = (demo::kEdgeSize - 1) / 2.0;
    int leastRed = 255, leastBlue = 255, leastGreen = 255;
    double whiteFar = 0, greenFar = 0;
    int white = 0, green = 0;
    for (int y = 0; y < crop.height; y++)
        for (int x = 0; x < crop.width; x++) {
            const Rgb c = crop.at(x, y);
            leastRed = std::min(leastRed, c.r), leastGreen = std::min(leastGreen, c.g), leastBlue = std::min(leastBlue, c.b);
            const double far = std::hypot(x - centre, y - centre);
            if (c.r == 255 && c.g == 255 && c.b == 255)
                white++, whiteFar += far;
            else if (c.g == 255 && c.b < 200)
                green++, greenFar += far;
        }
    EXPECT_EQ(leastGreen, 255) << "green is full everywhere";
    ASSERT_GT(white, 0) << "no white pixel in the crop";
    ASSERT_GT(green, 0) << "no pale green pixel in the crop";
    EXPECT_LT(whiteFar / white, greenFar / green) << "the white pixels do not lie nearer the middle than the green ones";
    EXPECT_EQ(crop.at((int)centre, (int)centre), (Rgb{255, 255, 255})) << "the middle is not white";
    EXPECT_LESSON_SAYS("masked_blend", "leaves them white in the middle and pale green towards the edges, red down to " +
                                           std::to_string(leastRed) + " and blue down to " + std::to_string(leastBlue) + " there");
}

// ---- Pictures

TEST(MaskedBlendLesson, OnlyTheTwentiethOfTheFortyFramesShowsTheCrossing)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    using namespace masked_blend_src;
    solidZ = MAXZ;
    transparentZ = MINZ;
    Image start = drawInProcess(500, 500, init, unchanged, reshape, display);
    std::vector<Image> frames;   // after each step of a run, as animate takes them
    std::vector<float> depths;   // the farther of the two from depth 0 after each step
    for (int guard = 0; guard < 1000; guard++) {
        float before = solidZ;
        animate();
        if (solidZ == before)
            break;
        frames.push_back(drawInProcess(500, 500, init, unchanged, reshape, display));
        depths.push_back(std::max(fabsf(solidZ), fabsf(transparentZ)));
    }
    ASSERT_EQ(frames.size(), 40u);
    const Image &end = frames.back();
    int lastLikeStart = 0, firstLikeEnd = 0, neither = 0, crossing = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        int step = (int)i + 1;
        bool likeStart = demo::samePicture(frames[i], start, demo::kExact);
        bool likeEnd = demo::samePicture(frames[i], end, demo::kExact);
        if (likeStart)
            lastLikeStart = step;
        if (likeEnd && !firstLikeEnd)
            firstLikeEnd = step;
        if (!likeStart && !likeEnd)
            neither++, crossing = step;
    }
    EXPECT_EQ(neither, 1);
    EXPECT_EQ(lastLikeStart + 1, crossing);
    EXPECT_EQ(firstLikeEnd - 1, crossing);
    const std::string first = std::to_string(lastLikeStart), cross = std::to_string(crossing),
                      endFrom = std::to_string(firstLikeEnd), all = std::to_string(frames.size());
    EXPECT_LESSON_SAYS("masked_blend", "after steps 1 to " + first + " the picture is the start one, after steps " +
                                           endFrom + " to " + all + " the end one");
    EXPECT_LESSON_SAYS("masked_blend", "Frames 1 to " + first + " are the start picture and frames " + endFrom +
                                           " to " + all + " the end picture; only frame " + cross);
    ASSERT_GE(crossing, 1);
    EXPECT_LT(depths[crossing - 1], 1e-5f);
    EXPECT_LESSON_SAYS("masked_blend", "only frame " + cross + ", with both at depth " + num(depths[crossing - 1]) +
                                           ", shows them passing through each other");
    // The gallery's animation: one frame each, its caption saying the same.
    const demo::Program &p = demo::program("masked_blend");
    ASSERT_EQ(p.animations.size(), 1u);
    EXPECT_EQ(p.animations[0].count, (int)frames.size());
    EXPECT_CAPTION_SAYS(p.animations[0].caption, "so frames 1 to " + first + " show the start picture, frames " + endFrom +
                                                     " to " + all + " the end one, and only frame " + cross +
                                                     ", both at depth " + num(depths[crossing - 1]) + ",");
    // It keeps the frames around the crossing, the crossing among them, each for a while.
    const demo::Animation &a = p.animations[0];
    EXPECT_TRUE(a.first < crossing && crossing < a.last) << "frames " << a.first << "-" << a.last;
    char shown[160];
    snprintf(shown, sizeof shown, "The run draws %s frames", all.c_str());
    EXPECT_LESSON_SAYS("masked_blend", shown);
    snprintf(shown, sizeof shown, "keeps frames %d to %d, %g s each, so that moment shows for %g s of the %g", a.first,
             a.last, a.ms / 1000.0, a.ms / 1000.0, (a.last - a.first + 1) * a.ms / 1000.0);
    EXPECT_LESSON_SAYS("masked_blend", shown);
    snprintf(shown, sizeof shown, "frames %d to %d of the %s", a.first, a.last, all.c_str());
    EXPECT_CAPTION_SAYS(a.caption, shown);
}

// ---- Questions

TEST(MaskedBlendLesson, RDuringARunLetsItGoOnAndAfterItPutsBothBack)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // r is pressed while the run draws
    START(app, "masked_blend");
    Image start = app.settled();
    // The sphere's blue is the ambient term alone: light-model ambient times material ambient.
    const Rgb sphere = start.at(265, 240);
    EXPECT_EQ(sphere.b, (int)lround(0.2 * 0.2 * 255));
    EXPECT_LESSON_SAYS("masked_blend", "at pixel (265, 240) it is 0.2 * 0.2 * 255 = 10.2, which is " +
                                           std::to_string(sphere.b) + " in whole");
    EXPECT_LESSON_SAYS("masked_blend", std::to_string(sphere.b) + ": the sphere's diffuse colour");
    EXPECT_LESSON_SAYS("masked_blend", "The pixel is " + demo::str(sphere));

    app.keys("ar");   // r at once, during the run
    Image after = app.waitPicture([&](const Image &i) { return i.at(265, 240).b > 100; },
                                  "the cube in front at (265, 240) after a and r");
    after = app.settled();
    EXPECT_FALSE(demo::samePicture(after, start, demo::kTolerance));
    EXPECT_TRUE(demo::colourAt(after, 265, 240, Rgb{201, 255, 135}, demo::kTolerance));
    EXPECT_LESSON_SAYS("masked_blend", "The end picture, pixel (265, 240) at " + demo::str(after.at(265, 240)));
    EXPECT_LESSON_SAYS("masked_blend", "so `./demos run masked_blend keys ar` ends on the end picture");

    app.key('r');   // the run has ended: now r puts both back
    Image reset = app.waitChange(after);
    EXPECT_TRUE(demo::samePicture(reset, start, demo::kSameState));
    EXPECT_LESSON_SAYS("masked_blend", "Once a run has ended, `r` puts both back at the start");
}

// ---- Exercises

// masked_blend at start and after a.
struct Drive {
    Image start, end;
};

// masked_blend, or its variant, driven from its start through a.
void drive(const std::string &experiment, Drive *r)
{
    demo::Options o;
    if (!experiment.empty())
        o.executable = demo::experimentPath("masked_blend", experiment);
    START(app, "masked_blend", o);
    r->start = app.settled();
    r->end = demo::act(app, "keys a", r->start);
    EXPECT_EQ(r->end.problem, "");
    r->end = app.settled();   // the run at its end
    demo::expectCleanEscape(app);
}

// The fainter-cube exercise after a, the cube in front: the cube over black half as bright, the
// sphere through it gaining half as much; at start, with the cube behind, the sphere as it was.
TEST(MaskedBlendMends, TheFainterCubeInFrontAddsHalfAsMuch)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    Drive unchanged, fainter;
    drive("", &unchanged);
    drive("fainter-cube", &fainter);
    ASSERT_FALSE(unchanged.end.empty());
    ASSERT_FALSE(fainter.end.empty());
    Image gallery;
    ASSERT_TRUE(gallery.load(demo::sourceDir() + "/docs/gallery/masked_blend-try-fainter-cube.png"));
    EXPECT_TRUE(demo::samePicture(fainter.end, gallery, demo::kTolerance)) << "the gallery's picture is the one after a";
    const Rgb sphere = unchanged.start.at(265, 240);
    const Rgb overBlack = unchanged.end.at(320, 200), faintOverBlack = fainter.end.at(320, 200);
    const Rgb overSphere = unchanged.end.at(265, 240), faintOverSphere = fainter.end.at(265, 240);
    EXPECT_EQ(fainter.start.at(265, 240), sphere) << "at start the cube lies behind the sphere";
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(2 * faintOverBlack[c], overBlack[c], 2) << "channel " << c << ": half as bright over black";
        if (overSphere[c] < 255) {   // a channel that does not clamp gains half as much
            EXPECT_NEAR(2 * (faintOverSphere[c] - sphere[c]), overSphere[c] - sphere[c], 2) << "channel " << c;
        }
    }
    EXPECT_LT(faintOverSphere.b, overSphere.b);
    EXPECT_LESSON_SAYS("masked_blend", "`./demos try masked_blend fainter-cube keys a` runs it and plays the run to its end, the "
                                       "cube in front of the sphere.");
    EXPECT_LESSON_SAYS("masked_blend", "over black the cube is half as bright, " + demo::str(faintOverBlack) + " at pixel (320, 200) "
                                       "against " + demo::str(overBlack) + ", and over the sphere the sphere shows through less "
                                       "changed, " + demo::str(faintOverSphere) + " at pixel (265, 240) against " +
                                       demo::str(overSphere) + ".");
    EXPECT_LESSON_SAYS("masked_blend", "At start, with the cube behind the sphere, the sphere is " + demo::str(sphere) +
                                       " in both");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("masked_blend", "fainter-cube"), "after a");
}

} // namespace
