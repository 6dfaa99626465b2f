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
// only its functions and state land there), main renamed out of the way.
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
#define glDepthMask(flag) glDepthMask(depthMaskObeyed ? (flag) : GL_TRUE)
#define glMaterialfv(face, pname, v) (noteMaterial(pname, v), glMaterialfv(face, pname, v))
#define glutSwapBuffers() ((void)0)
#include "../../blending/masked_blend.cpp"
#undef glDepthMask
#undef glMaterialfv
#undef glutSwapBuffers
}
#undef main

#include "lesson_blending.h"
#include "lesson_probes.h"

using demo::Image;
using demo::Rgb;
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

} // namespace
