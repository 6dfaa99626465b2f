// docs/lessons/material_mouse.md, checked: each figure and rule the page states, measured from the program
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
namespace material_mouse_src {
#include "../../shading/material_mouse.cpp"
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

// The lighting sum at the sphere's pole, the centre of the window, where the normal is (0, 0, 1):
// light 0 from the direction (1, 1, 1), shininess 25, white specular; the terms the program does
// not set are read from GL's starting state.
struct PoleLighting {
    double ndotl, ndoth, highlight, ambient, global, material;
    double channel(double diffuse) const { return ambient + ndotl * diffuse + highlight; }
    // With the material ambient `materialAmbient` instead of GL's 0.2.
    double channelWith(double materialAmbient, double diffuse) const
    {
        return global * materialAmbient + ndotl * diffuse + highlight;
    }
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
    p.global = global[0];
    p.material = matAmbient[0];
    EXPECT_NEAR(global[0], 0.2, 1e-6);
    EXPECT_NEAR(matAmbient[0], 0.2, 1e-6);
    EXPECT_LESSON_SAYS("material_mouse", "starting values: emission " + num(emission[0], 3) + ", global ambient " + num(global[0], 3) +
                                             ", material ambient " + num(matAmbient[0], 3));
    EXPECT_LESSON_SAYS("material_mouse", "The " + fixed(p.ambient, 2) + " is the global ambient " + num(global[0], 3) +
                                             " times the material ambient " + num(matAmbient[0], 3) + ".");
    return p;
}

// The program's sphere, lit as init lights it, with colour material set up in one of three
// orders; the centre pixel. Mesa 22.3 applies the current colour at the enable in some orders
// and not in the program's.
struct ColourMaterialOrder {
    const char *what;
    void (*setUp)();
    int centre;   // the centre pixel's red, green and blue
};

void lightAsInit()
{
    GLfloat specular[] = {1, 1, 1, 1}, position[] = {1, 1, 1, 0}, grey[] = {0.5, 0.5, 0.5, 1};
    GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1}, white[] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);   // GL's default mode
    glColor4fv(white);
}

int centreWith(void (*setUp)())
{
    freshState();
    lightAsInit();
    setUp();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    glDisable(GL_COLOR_MATERIAL);
    return pixel(250, 250).r;
}

// The program's stored diffuse colour at its start; a press steps it.
const GLfloat kStartingDiffuse[4] = {0.5f, 0.5f, 0.5f, 1};

// ---- The idea

// The program lit by its own init: a press (its mouse) hands GL all four stepped numbers as the
// current colour, which colour material makes the front diffuse and nothing else; with colour
// material off, glColor changes nothing under lighting and glMaterialfv does; the light's
// position is the one given, through the identity, and would turn with a turned modelview.
TEST(MaterialMouseRules, ColourMaterialHandsTheDiffuseToTheCurrentColour)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    freshState();
    material_mouse_src::init();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb start = pixel(250, 250);
    material_mouse_src::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 250, 250);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(std::vector<GLfloat>(current, current + 4),
              std::vector<GLfloat>(material_mouse_src::diffuseMaterial, material_mouse_src::diffuseMaterial + 4))
        << "a press hands all four stored numbers to GL";
    EXPECT_NEAR(current[0], 0.6f, 1e-6);
    material_mouse_src::display();
    const Rgb pressed = pixel(250, 250);
    EXPECT_NE(pressed, start) << "glColor4fv changed what is seen";
    GLfloat diffuse[4], ambient[4], specular[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_EQ(std::vector<GLfloat>(diffuse, diffuse + 4), std::vector<GLfloat>(current, current + 4)) << "the diffuse is the colour";
    EXPECT_EQ(ambient[0], 0.2f) << "the ambient stays";
    EXPECT_EQ(specular[0], 1.0f) << "the white specular stays";
    // Red at 0: the ambient and the highlight are left in red.
    glColor4f(0, 0.5f, 0.5f, 1);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{23, 97, 97}));
    // Colour material off: the current colour does nothing, a material does.
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(1, 0, 0, 1);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{23, 97, 97})) << "glColor alone changes nothing under lighting";
    GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    material_mouse_src::display();
    EXPECT_EQ(pixel(250, 250), (Rgb{97, 97, 97})) << "glMaterialfv is the way in";
    // The light as init gave it, kept through the identity; given under a turn, turned.
    GLfloat kept[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, kept);
    EXPECT_EQ(std::vector<GLfloat>(kept, kept + 4), (std::vector<GLfloat>{1, 1, 1, 0}));
    glPushMatrix();
    glRotatef(90, 0, 0, 1);
    GLfloat given[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, given);
    glGetLightfv(GL_LIGHT0, GL_POSITION, kept);
    glPopMatrix();
    EXPECT_NEAR(kept[0], -1, 1e-6) << "through the modelview of the moment";
    EXPECT_NEAR(kept[1], 1, 1e-6);
    glLightfv(GL_LIGHT0, GL_POSITION, given);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("material_mouse", "With lighting on, `glColor` no longer colours anything by itself: the colour comes out of the "
                                         "lighting sum, from the material and the light.");
    EXPECT_LESSON_SAYS("material_mouse", "Colour material hands one material term to the current colour, so `glColor4fv` can still "
                                         "change what you see.");
    EXPECT_LESSON_SAYS("material_mouse", "`glColorMaterial(GL_FRONT, GL_DIFFUSE)` replaces the diffuse reflectance, the 0.6 above, and "
                                         "nothing else: the ambient 0.2 and the white specular stay.");
    EXPECT_LESSON_SAYS("material_mouse", "`glLightfv` hands it over in `init`, while the modelview matrix is still the identity, so GL "
                                         "keeps it as it is, in [eye coordinates](glossary.md#eye-coordinates): the light comes from the "
                                         "upper right, on the viewer's side.");
    EXPECT_LESSON_SAYS("material_mouse", "Each press steps one float and hands all four to GL.");
    EXPECT_LESSON_SAYS("material_mouse", "With lighting on, `glColor` alone does nothing you can see. Colour material or "
                                         "`glMaterialfv` is the way in.");
    EXPECT_LESSON_SAYS("material_mouse", "A light's position goes through the modelview matrix of the moment `glLightfv` is called.");
}

// ---- The maths

// The lighting sum of "The maths", checked against GL itself: a square lit by one directional
// light in three ways, the one normal (0, 0, 1) facing the eye or turned away. Where n.l < 0 and
// n.h > 0 the colour is the ambient alone: the diffuse stops at the floor and f shuts the
// highlight out. Lit with n.l and n.h > 0 the highlight counts in full; with n.l > 0 and
// n.h < 0 it stops at the floor too.
TEST(MaterialMouseLesson, GLsLightingSumStopsAtZeroAndGatesTheHighlight)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double floor = 0, lit = 1, unlit = 0;   // max(n.x, floor); f on the lit side and off it
    struct Case {
        const char *what;
        double normal[3], light[3], diffuse, specular;
    };
    const Case cases[] = {
        {"light from behind, the highlight's half-way vector in front", {0, 0, 1}, {0, -1, -0.25}, 1.0, 1.0},
        {"light and eye in front", {0, 0, 1}, {0, 0, 1}, 0.0, 0.5},
        {"lit, but the half-way vector behind", {0, 0.1, -1}, {0, 1, 0}, 1.0, 1.0},
    };
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glPushAttrib(GL_LIGHTING_BIT | GL_VIEWPORT_BIT);   // the context's starting material, for the tests after
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = [](const double *v, double *u) {
            double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int k = 0; k < 3; k++)
                u[k] = v[k] / len;
        };
        double n[3], l[3], h[3];
        unit(c.normal, n);
        unit(c.light, l);
        const double half[3] = {l[0], l[1], l[2] + 1};   // the viewer along z
        unit(half, h);
        const double ndotl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2], ndoth = n[0] * h[0] + n[1] * h[1] + n[2] * h[2];
        const double f = ndotl > floor ? lit : unlit;
        const double sum = global[0] * ambient[0] + std::max(ndotl, floor) * c.diffuse + f * std::max(ndoth, floor) * c.specular;

        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat position[] = {(GLfloat)c.light[0], (GLfloat)c.light[1], (GLfloat)c.light[2], 0};
        const GLfloat diffuse[] = {(GLfloat)c.diffuse, (GLfloat)c.diffuse, (GLfloat)c.diffuse, 1};
        const GLfloat specular[] = {(GLfloat)c.specular, (GLfloat)c.specular, (GLfloat)c.specular, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT, GL_SHININESS, 1);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3d(c.normal[0], c.normal[1], c.normal[2]);
        glRectf(-1, -1, 1, 1);
        GLubyte px[3];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(32, 32, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
        const Rgb got{px[0], px[1], px[2]};
        EXPECT_TRUE(demo::near(got, demo::rgb(sum, sum, sum))) << "GL gives " << demo::str(got) << ", the sum " << sum
                                                               << " (n.l " << ndotl << ", n.h " << ndoth << ")";
    }
    glPopAttrib();
    EXPECT_LESSON_SAYS("material_mouse", "``` colour = emission + global ambient * ambient + for each light: attenuation * ( ambient + max(n.l, " +
                                             num(floor, 3) + ") * diffuse + f * max(n.h, " + num(floor, 3) +
                                             ")^shininess * specular ) f = " + num(lit, 3) + " where n.l > " + num(floor, 3) + ", and " +
                                             num(unlit, 3) + " elsewhere ```");
}

// GL's starting lighting state, read in a context of its own made for it (so whatever the
// probes before set is not read): the current colour white, no emission, a global ambient and a
// material ambient of 0.2, light 0 with no ambient and a white diffuse and specular, the viewer
// far away (no local viewer).
TEST(MaterialMouseRules, GLsStartingValuesAreTheOnesTheSumUses)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    ensureWindow();
    const int first = glutGetWindow();
    glutCreateWindow("fresh");
    GLfloat colour[4], emission[4], global[4], ambient[4], lightAmbient[4], lightDiffuse[4], lightSpecular[4];
    GLint localViewer = -1;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    glutDestroyWindow(glutGetWindow());
    glutSetWindow(first);
    using V = std::vector<GLfloat>;
    EXPECT_EQ(V(colour, colour + 4), (V{1, 1, 1, 1}));
    EXPECT_EQ(V(emission, emission + 3), (V{0, 0, 0}));
    EXPECT_EQ(V(global, global + 3), (V{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(V(ambient, ambient + 3), (V{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(V(lightAmbient, lightAmbient + 3), (V{0, 0, 0}));
    EXPECT_EQ(V(lightDiffuse, lightDiffuse + 3), (V{1, 1, 1}));
    EXPECT_EQ(V(lightSpecular, lightSpecular + 3), (V{1, 1, 1}));
    EXPECT_EQ(localViewer, 0) << "the viewer far away along z";
    // The program's centre at start is the sum with those values and h = l + (0, 0, 1) made unit
    // length; a viewer at the eye's place instead gives another centre.
    freshState();
    material_mouse_src::init();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb start = pixel(250, 250);
    const double nl = 1 / std::sqrt(3.0), nh = (nl + 1) / std::sqrt(2 + 2 * nl);
    const double sum = 0.2 * 0.2 + nl + std::pow(nh, 25);
    EXPECT_NEAR(start.r, 255 * sum, 1) << "the sum of the page: 0.04 + n.l + n.h^25";
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    material_mouse_src::display();
    const Rgb local = pixel(250, 250);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    EXPECT_NE(local.r, start.r) << "a local viewer would move the highlight";
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    EXPECT_LESSON_SAYS("material_mouse", "Here there is one light, and only its position is set; everything else keeps GL's starting "
                                         "values: emission 0, global ambient 0.2, material ambient 0.2, light 0 with no ambient and a "
                                         "white diffuse and specular.");
    EXPECT_LESSON_SAYS("material_mouse", "GL puts the viewer far away along z by default, so the half-way vector h is l + (0, 0, 1), "
                                         "made unit length");
    EXPECT_LESSON_SAYS("material_mouse", "At start: white, OpenGL's starting current colour.");
}

// The material, the light and the colours each press hands GL, read from traces of two runs:
// left once, middle twice and right three times; and left ten times.
TEST(MaterialMouseLesson, TheTracedCallsGiveTheMaterialTheLightAndThePressedColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int cx = 250, cy = 250;
    std::vector<Call> calls = demo::traceRun("material_mouse", [&](App &app) {
        for (int button = 1; button <= 3; button++)
            for (int k = 0; k < button; k++) {
                app.click(button, cx, cy);
                app.idle();
            }
    });
    std::vector<double> diffuse, specular, position;
    double shininess = -1;
    std::string light;
    for (const Call &c : calls) {
        if (c.name == "glMaterialfv" && c.text.find("GL_DIFFUSE") != std::string::npos)
            diffuse = arrayArg(c, "params");
        if (c.name == "glMaterialfv" && c.text.find("GL_SPECULAR") != std::string::npos)
            specular = arrayArg(c, "params");
        EXPECT_FALSE(c.name == "glMaterialfv" && c.text.find("GL_AMBIENT") != std::string::npos) << c.text;
        if (c.name == "glMaterialf" && c.text.find("GL_SHININESS") != std::string::npos)
            shininess = c.arg("param");
        if (c.name == "glLightfv" && c.text.find("GL_POSITION") != std::string::npos) {
            position = arrayArg(c, "params");
            size_t at = c.text.find("GL_LIGHT");
            light = c.text.substr(at + 8, 1);
        }
    }
    ASSERT_EQ(diffuse.size(), 4u);
    ASSERT_EQ(specular.size(), 4u);
    ASSERT_EQ(position.size(), 4u);
    EXPECT_TRUE(diffuse[0] == diffuse[1] && diffuse[1] == diffuse[2]) << "a grey diffuse";
    EXPECT_TRUE(specular[0] == 1 && specular[1] == 1 && specular[2] == 1) << "a white specular";
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_LESSON_SAYS("material_mouse", "The starting material: a " + num(diffuse[0], 3) + " grey diffuse, a white specular with a shininess of " +
                                             num(shininess, 3) + ". The ambient is left at GL's " + num(ambient[0], 3) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "The sphere keeps the " + num(diffuse[0], 3) + " grey that");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("material_mouse", "no-colour-material"),
                        "the " + num(diffuse[0], 3) + " grey that glMaterialfv gave");
    const std::string version = (const char *)glGetString(GL_VERSION);
    const std::string mesa = version.substr(version.find("Mesa "), 9);
    if (mesa == "Mesa 22.3") {   // the release that waits for the next glColor; Mesa 25 applies it at once
        EXPECT_LESSON_SAYS("material_mouse", "Without the last four lines of `init`, " + mesa + " starts the sphere in the " +
                                                 num(diffuse[0], 3) + " grey of `glMaterialfv`");
    }
    EXPECT_LESSON_SAYS("material_mouse", "material ambient " + num(ambient[0], 3) + ", light " + light + " with no ambient");
    EXPECT_LESSON_SAYS("material_mouse", "w = " + num(position[3], 3) + " makes it a direction, not a place.");

    // The pole: n = (0, 0, 1) under the identity; the light from its position, the viewer along
    // z, as GL takes it without a local viewer.
    GLint local;
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    EXPECT_EQ(local, 0);
    const double n[3] = {0, 0, 1}, viewer[3] = {0, 0, 1};
    const double len2 = position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
    const double ndotl = (n[0] * position[0] + n[1] * position[1] + n[2] * position[2]) / std::sqrt(len2);
    EXPECT_NEAR(ndotl, poleLighting().ndotl, 1e-12) << "the worked pixel's n.l";
    auto triple = [](const double *v) { return "(" + num(v[0], 3) + ", " + num(v[1], 3) + ", " + num(v[2], 3) + ")"; };
    EXPECT_LESSON_SAYS("material_mouse", "you: n = " + triple(n) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "The light comes from (" + listed(position, 3) + "), so l = (" + listed(position, 3) +
                                             ") / √" + num(len2, 3) + " and n.l = " + fixed(ndotl, 3) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "so the half-way vector h is l + " + triple(viewer) + ", made unit length");

    // The colours the presses hand GL, one after each press.
    std::vector<std::vector<double>> pressed;
    bool started = false;
    for (const Call &c : calls) {
        started = started || c.name == "glClear";
        if (started && c.name == "glColor4fv")
            pressed.push_back(arrayArg(c, "v"));
    }
    ASSERT_EQ(pressed.size(), 6u) << "a colour a press";
    struct Step {
        size_t after;
        const char *phrase;
    };
    for (const Step &st : {Step{1, "After a left press: ("}, Step{3, "Then two middle presses: ("},
                           Step{6, "Then three right presses: ("}})
        EXPECT_LESSON_SAYS("material_mouse", st.phrase + listed(pressed[st.after - 1], 3) + ").");
    // The gallery's pictures after the same presses, and their captions.
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "left"), "after a left press: (" + listed(pressed[0], 3) + ")");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "middle"), "then two middle presses: (" + listed(pressed[2], 3) + ")");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "right"), "then three right presses: (" + listed(pressed[5], 3) + ")");
    EXPECT_LESSON_SAYS("material_mouse", "after one left press: the diffuse colour is (" + listed(pressed[0], 3) + ").");
    const std::vector<double> &last = pressed.back();
    EXPECT_LESSON_SAYS("material_mouse", "so the diffuse colour is red " + num(last[0], 3) + ", green " + num(last[1], 3) + ", blue " +
                                             num(last[2], 3) + ". Predict pixel (" + std::to_string(cx) + ", " + std::to_string(cy) +
                                             ") with the sum above");

    // Ten left presses: red steps on, drops to 0 at the fifth and comes back to where it began.
    std::vector<Call> ten = demo::traceRun("material_mouse", [&](App &app) {
        for (int k = 0; k < 10; k++) {
            app.click(1, cx, cy);
            app.idle();
        }
    });
    std::vector<std::vector<double>> reds;
    started = false;
    for (const Call &c : ten) {
        started = started || c.name == "glClear";
        if (started && c.name == "glColor4fv")
            reds.push_back(arrayArg(c, "v"));
    }
    ASSERT_EQ(reds.size(), 10u);
    EXPECT_EQ(reds[4][0], 0.0) << "red 0 at the fifth press";
    for (const std::vector<double> &r : reds)
        EXPECT_LT(r[0], 1.0) << "red never holds 1.0";
    EXPECT_NEAR(reds[0][0] - diffuse[0], 0.1, 1e-6);
    EXPECT_LESSON_SAYS("material_mouse", "Ten left presses bring the stored red back to " + num(reds[9][0], 3) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "hands GL the stored colour, (" + listed(reds[9], 3) + ") after ten,");
    EXPECT_LESSON_SAYS("material_mouse", "Red reaches " + num(reds[4][0], 3) + " at the fifth left press, and it never holds 1.0. `step` adds " +
                                             num(reds[0][0] - diffuse[0], 3) + " (a double)");
}

TEST(MaterialMouseLesson, TheWorkedPixelIsTheProgramsCentrePixel)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const PoleLighting p = poleLighting();
    const std::string nl = fixed(p.ndotl, 3), shine = fixed(p.highlight, 3), amb = fixed(p.ambient, 2);
    EXPECT_LESSON_SAYS("material_mouse", "n.l = " + nl);
    EXPECT_LESSON_SAYS("material_mouse", "n.h = " + fixed(p.ndoth, 3) + ", and " + fixed(p.ndoth, 3) + "^25 = " + shine);
    EXPECT_LESSON_SAYS("material_mouse", "Red: " + amb + " + " + nl + " * 0.6 + " + shine + " = " +
                                             fixed(p.channel(0.6), 3) + ", which is " +
                                             fixed(255 * p.channel(0.6), 1) + " of 255");
    EXPECT_LESSON_SAYS("material_mouse", "Green and blue: " + amb + " + " + nl + " * 0.5 + " + shine + " = " +
                                             fixed(p.channel(0.5), 3) + ", which is " +
                                             fixed(255 * p.channel(0.5), 1));
    EXPECT_LESSON_SAYS("material_mouse", "the sum is " + fixed(p.channel(1.0), 3) + ", " +
                                             fixed(255 * p.channel(1.0), 1) + " of 255");
    EXPECT_LESSON_SAYS("material_mouse", "keeps " + amb + " + " + shine + " = " + fixed(p.channel(0.0), 3));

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
    EXPECT_LESSON_SAYS("material_mouse", "the " + num(cases[1].diffuse[0], 3) + " above, and nothing else: the ambient " +
                                             num(p.material, 3) + " and the white specular stay. You can see them when red reaches " +
                                             num(cases[2].diffuse[0], 3) + ": the red channel keeps");
    EXPECT_LESSON_SAYS("material_mouse", "Red reaches 0 at the fifth left press");
    EXPECT_LESSON_SAYS("material_mouse", "not (0, 97, 97)");
}

TEST(MaterialMouseLesson, TheStepsInSinglePrecision)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The program's step: a double 0.1 added to the stored float, the sum stored as a float.
    const double step = 0.1;
    float c = 0.5f, fourth = 0;
    std::string chain = "0.5";
    for (int press = 1; press <= 5; press++) {
        if (press == 5)
            fourth = c;
        c += step;
        char buf[40];
        snprintf(buf, sizeof buf, " -> %.9g", c);
        chain += buf;
        EXPECT_EQ(c > 1.0, press == 5) << "after press " << press << ": " << chain;
    }
    EXPECT_LESSON_SAYS("material_mouse", chain + " > 1.0: 0");
    const float past = c;   // the fifth press's sum
    EXPECT_EQ(past, std::nextafter(1.0f, 2.0f)) << "one float step above 1";
    EXPECT_LESSON_SAYS("material_mouse", "The last sum is just above " + num(std::floor(past), 3) + ", so the test `> 1.0` sets it to 0. It is not that " +
                                             num(fourth, 3) + " + " + num(step, 3) + " is too big");
    EXPECT_LESSON_SAYS("material_mouse", "to one float step above " + num(std::floor(past), 3) + ".");
    volatile float nine = 0.9f, tenth = 0.1f;   // volatile: added at run time, in float
    EXPECT_EQ(nine + tenth, 1.0f);
    EXPECT_LESSON_SAYS("material_mouse", "in float, 0.9f + 0.1f is exactly 1");
    c = 0.0f;
    for (int press = 6; press <= 10; press++)
        c += 0.1;
    EXPECT_EQ(c, 0.5f);
    EXPECT_LESSON_SAYS("material_mouse", "After ten presses the component is exactly 0.5 again");
}

// ---- Experiments: enable-first

// The experiments' orders in the program itself: without the enable the sphere keeps the grey of
// glMaterialfv whatever the buttons hand over; enabled before glColorMaterial, the enable copies
// white into the ambient as well, which stays. A scaled sphere's normals lighten it, until
// GL_NORMALIZE makes them unit length.
TEST(MaterialMouseRules, TheExperimentsOrdersAndNormalize)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::copy_n(kStartingDiffuse, 4, material_mouse_src::diffuseMaterial);   // as the program starts
    freshState();
    lightAsInit();
    material_mouse_src::init();
    glDisable(GL_COLOR_MATERIAL);   // no-colour-material: init without the enable
    GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    const Rgb kept = pixel(250, 250);
    EXPECT_EQ(kept, (Rgb{97, 97, 97})) << "the 0.5 grey";
    for (int press = 0; press < 3; press++) {
        material_mouse_src::mouse(GLUT_LEFT_BUTTON + press, GLUT_DOWN, 250, 250);
        material_mouse_src::display();
        EXPECT_EQ(pixel(250, 250), kept) << "press " << press;
    }
    // enable-first: init with the enable before glColorMaterial, in a context of its own made for
    // it, as the variant starts (GL's starting material and colour, nothing the probes set).
    const int first = glutGetWindow();
    glutCreateWindow("enable-first");
    GLfloat specular[] = {1, 1, 1, 1}, position[] = {1, 1, 1, 0};
    glEnable(GL_DEPTH_TEST);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_POINTS);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glViewport(0, 0, kSize, kSize);
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    GLfloat ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glReadBuffer(GL_BACK);   // display's frame, not swapped
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char centre[3];
    glReadPixels(250, kSize - 1 - 250, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glutDestroyWindow(glutGetWindow());
    glutSetWindow(first);
    EXPECT_EQ(ambient[0], 1.0f) << "the ambient left white";
    EXPECT_EQ(centre[0], 211);
    glDisable(GL_COLOR_MATERIAL);
    // Normals scaled by 2 with the sphere drawn at half size: brighter; normalised: as unscaled.
    auto centreAtHalfSize = [](bool normalize) {
        freshState();
        lightAsInit();
        GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
        material_mouse_src::reshape(kSize, kSize);
        if (normalize)
            glEnable(GL_NORMALIZE);
        glScalef(0.5f, 0.5f, 0.5f);
        material_mouse_src::display();
        glDisable(GL_NORMALIZE);
        return pixel(250, 250);
    };
    EXPECT_GT(centreAtHalfSize(false).r, kept.r + 50) << "the scaled normals too long: too bright";
    EXPECT_EQ(centreAtHalfSize(true), kept) << "made unit length again";
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("material_mouse", "The sphere keeps the 0.5 grey that `glMaterialfv` gave it, darker than the white start, and "
                                         "the buttons still step the stored colour and redraw, but the picture stays the same.");
    EXPECT_LESSON_SAYS("material_mouse", "The enable copies the current colour, white, into the terms selected at that moment, GL's "
                                         "default: ambient and diffuse together. `glColorMaterial(GL_FRONT, GL_DIFFUSE)` then hands the "
                                         "diffuse alone to the colour, but the material ambient stays white, 1.0 instead of 0.2.");
    EXPECT_LESSON_SAYS("material_mouse", "Call `glColorMaterial` before `glEnable(GL_COLOR_MATERIAL)`.");
    EXPECT_LESSON_SAYS("material_mouse", "`glEnable(GL_NORMALIZE)` makes them unit length again.");
}

// ---- Pitfalls: In GL itself

// The program's sphere with a scale before it: scaled up, its normals come out of the modelview
// matrix shorter and the centre darker; scaled down, longer and brighter; GL_NORMALIZE gives
// them length 1 again.
TEST(MaterialMouseMends, AScaledModelHasShorterOrLongerNormals)
{
    SKIP_OFF_THE_MEASURED_GL();
    struct Case {
        GLfloat scale;
        bool normalize;
        int centre;   // the centre pixel's red, green and blue
    };
    const Case cases[] = {{1.0f, false, 170}, {2.0f, false, 84}, {0.5f, false, 255}, {2.0f, true, 170}, {0.5f, true, 170}};
    for (const Case &c : cases) {
        ensureWindow();
        glDisable(GL_NORMALIZE);
        material_mouse_src::init();
        material_mouse_src::reshape(kSize, kSize);
        if (c.normalize)
            glEnable(GL_NORMALIZE);
        glPushMatrix();
        glScalef(c.scale, c.scale, c.scale);
        material_mouse_src::display();
        glPopMatrix();
        glDisable(GL_NORMALIZE);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(pixel(250, 250), (Rgb{c.centre, c.centre, c.centre})) << "scale " << c.scale << (c.normalize ? ", normalized" : "");
    }
    EXPECT_LESSON_SAYS("material_mouse", "The lighting uses the normals after the modelview matrix has transformed them. Scale the "
                                         "model up and they come out shorter, the sphere darker: with `glScalef(2.0, 2.0, 2.0)` before "
                                         "the sphere the centre pixel reads " + std::to_string(cases[1].centre) + " instead of " +
                                         std::to_string(cases[0].centre) + ". Scale it down and they come out longer, the sphere "
                                         "brighter: with `glScalef(0.5, 0.5, 0.5)` it reads " + std::to_string(cases[2].centre) +
                                         ". `glEnable(GL_NORMALIZE)` makes them unit length again. With it on, both read " +
                                         std::to_string(cases[3].centre) + ".");
    EXPECT_EQ(cases[3].centre, cases[4].centre);
}

// ---- Pitfalls: In one driver

// GL's starting state in a window of its own, as the program starts: its init, and its init with
// glColorMaterial after the enable and without the last four lines (no colour given after). The
// centre pixel of the first picture of each.
int centreInAFreshContext(void (*setUp)())
{
    ensureWindow();
    const int first = glutGetWindow();
    glutCreateWindow("fresh");
    setUp();
    material_mouse_src::reshape(kSize, kSize);
    material_mouse_src::display();
    glReadBuffer(GL_BACK);
    const int centre = pixel(250, 250).r;
    glutDestroyWindow(glutGetWindow());
    glutSetWindow(first);
    return centre;
}

void enableFirstWithoutTheLastFourLines()
{
    GLfloat specular[] = {1.0, 1.0, 1.0, 1.0}, position[] = {1.0, 1.0, 1.0, 0.0};
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material_mouse_src::diffuseMaterial);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 25.0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
}

TEST(MaterialMouseMends, EnabledBeforeGlColorMaterialTheSphereStartsWhiteItsAmbientToo)
{
    SKIP_OFF_THE_MEASURED_GL();
    const int asInit = centreInAFreshContext([] { material_mouse_src::init(); });
    const int enableFirst = centreInAFreshContext(enableFirstWithoutTheLastFourLines);
    EXPECT_EQ(asInit, 170);
    // White diffuse and white ambient: 0.2 * 1 + n.l + the highlight, against 0.2 * 0.2 + ... .
    EXPECT_EQ(enableFirst, 211);
    EXPECT_NEAR(enableFirst - asInit, 255 * (0.2 - 0.04), 1) << "the global ambient times a white material ambient";
    EXPECT_LESSON_SAYS("material_mouse", "The other way round, `glColorMaterial` after the enable, it applies the current colour at "
                                         "once: the sphere starts white, with no colour given after, its centre pixel " +
                                         std::to_string(enableFirst) + ", since the enable also whitened the ambient.");
}


TEST(MaterialMouseRules, WhenMesaAppliesTheCurrentColourDependsOnTheOrder)
{
    SKIP_OFF_THE_MEASURED_GL();
    const ColourMaterialOrder orders[] = {
        {"glColorMaterial(GL_FRONT, GL_DIFFUSE), then the enable",
         [] { glColorMaterial(GL_FRONT, GL_DIFFUSE); glEnable(GL_COLOR_MATERIAL); }, 97},
        {"the enable, then glColorMaterial(GL_FRONT, GL_DIFFUSE)",
         [] { glEnable(GL_COLOR_MATERIAL); glColorMaterial(GL_FRONT, GL_DIFFUSE); }, 170},
        {"the program's init", [] { material_mouse_src::init(); }, 170},
        {"init without its empty glBegin/glEnd",
         [] {
             glColorMaterial(GL_FRONT, GL_DIFFUSE);
             glEnable(GL_COLOR_MATERIAL);
             glColor4f(0, 0, 0, 1);
             glColor4f(1, 1, 1, 1);
         },
         97},
    };
    for (const ColourMaterialOrder &o : orders)
        EXPECT_EQ(centreWith(o.setUp), o.centre) << o.what;
    EXPECT_LESSON_SAYS("material_mouse", "a change counts only once a `glBegin`/`glEnd` has passed.");
    EXPECT_LESSON_SAYS("material_mouse", "The other way round, `glColorMaterial` after the enable, it applies the current colour at once: "
                                         "the sphere starts white, with no colour given after");
    EXPECT_LESSON_SAYS("material_mouse", "after `glColorMaterial`, as `init` has it, Mesa 22.3 applies the current colour only when it changes after `glEnable(GL_COLOR_MATERIAL)`");
    EXPECT_LESSON_SAYS("material_mouse", "Without the last four lines of `init`, Mesa 22.3 starts the sphere in the 0.5 grey of "
                                         "`glMaterialfv`, and black then white without the empty `glBegin`/`glEnd` between them still "
                                         "gives the grey. So `init` ends by giving black, an empty `glBegin`/`glEnd` and white, and the "
                                         "first colour counts as a change.");
}

// ---- Questions

// The questions, and the experiment with colour material enabled before glColorMaterial: the
// centre pixel measured, the lighting sum worked out, and both found in the page.
TEST(MaterialMouseLesson, TheQuestionsAndTheAmbientLeftWhiteByEnablingFirst)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const PoleLighting p = poleLighting();
    const std::string nl = fixed(p.ndotl, 3), shine = fixed(p.highlight, 3), amb = fixed(p.ambient, 2);
    auto sum = [&](double materialAmbient, const double (&d)[3]) {
        return demo::rgb(p.channelWith(materialAmbient, d[0]), p.channelWith(materialAmbient, d[1]),
                         p.channelWith(materialAmbient, d[2]));
    };

    // Question 1: left once, middle twice, right three times.
    {
        START(app, "material_mouse");
        Image img = demo::act(app, "click 1 250 250; click 2 250 250 2; click 3 250 250 3", app.settled());
        const double d[3] = {0.6, 0.7, 0.8};
        const Rgb said{112, 126, 141};
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(0.2, d))) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos run material_mouse click 1 250 250 click 2 250 250 2 click 3 250 250 3`");
        EXPECT_LESSON_SAYS("material_mouse", demo::str(said) + ": each channel is " + amb + " + " + nl + " * diffuse + " + shine +
                                                 ", which is " + fixed(p.channel(d[0]), 3) + ", " + fixed(p.channel(d[1]), 3) +
                                                 " and " + fixed(p.channel(d[2]), 3) + ", or " + fixed(255 * p.channel(d[0]), 1) +
                                                 ", " + fixed(255 * p.channel(d[1]), 1) + " and " + fixed(255 * p.channel(d[2]), 1) +
                                                 " of 255");
    }
    // Question 2: ten left presses give the stored grey, not the white of the start.
    {
        START(app, "material_mouse");
        Image start = app.settled();
        Image img = demo::act(app, "click 1 250 250 10", start);
        const double d[3] = {0.5, 0.5, 0.5};
        const Rgb said{97, 97, 97}, white{170, 170, 170};
        EXPECT_TRUE(demo::colourAt(start, 250, 250, white, demo::kExact));
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(0.2, d))) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos run material_mouse click 1 250 250 10`");
        EXPECT_LESSON_SAYS("material_mouse", "No: the centre is " + demo::str(said) + ", not " + demo::str(white));
        EXPECT_LESSON_SAYS("material_mouse", "so the sum is " + amb + " + " + nl + " * 0.5 + " + shine + " = " +
                                                 fixed(p.channel(0.5), 3) + " in every channel");
    }
    // The experiment and question 3: the enable copies white into the ambient, which stays.
    {
        demo::Options o;
        o.executable = demo::experimentPath("material_mouse", "enable-first");
        START(app, "material_mouse", o);
        Image start = app.settled();
        const double white[3] = {1, 1, 1}, pressed[3] = {0.6, 0.5, 0.5}, enabledAmbient = 1.0;
        const Rgb said{211, 211, 211}, unchanged{170, 170, 170}, saidPressed{152, 138, 138};
        EXPECT_TRUE(demo::colourAt(start, 250, 250, sum(enabledAmbient, white))) << "the lighting sum, ambient white";
        EXPECT_LESSON_SAYS("material_mouse", "the material ambient stays white, " + fixed(enabledAmbient, 1) + " instead of " +
                                                 num(p.material, 3) + ".");
        EXPECT_TRUE(demo::colourAt(start, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "The global ambient term grows from " + amb + " to " + fixed(p.global, 1) +
                                                 " and the centre pixel reads " + std::to_string(said.r) + " instead of " +
                                                 std::to_string(unchanged.r) + ": " + fixed(p.global, 1) + " + " + nl + " + " +
                                                 shine + " = " + fixed(p.channelWith(1, 1), 3) + ", " +
                                                 fixed(255 * p.channelWith(1, 1), 1) + " of 255");
        // The gallery's caption of the experiment says the same.
        EXPECT_CAPTION_SAYS(demo::experimentCaption("material_mouse", "enable-first"),
                            "the centre " + std::to_string(said.r) + " instead of " + std::to_string(unchanged.r));
        Image img = demo::act(app, "click 1 250 250", start);
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(1.0, pressed))) << "the lighting sum, ambient still white";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, saidPressed, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos try material_mouse enable-first click 1 250 250`");
        EXPECT_LESSON_SAYS("material_mouse", demo::str(saidPressed) + ": the diffuse is (0.6, 0.5, 0.5) as in the unchanged program, but the white ambient adds " +
                                                 fixed(p.global, 1) + " instead of " + amb + ", so red is " + fixed(p.global, 1) +
                                                 " + " + nl + " * 0.6 + " + shine + " = " + fixed(p.channelWith(1, 0.6), 3) +
                                                 " and green and blue " + fixed(p.global, 1) + " + " + nl + " * 0.5 + " + shine +
                                                 " = " + fixed(p.channelWith(1, 0.5), 3));
    }
}

} // namespace
