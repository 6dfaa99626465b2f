// Sentences of shaded_triangle, material_mouse, masked_blend and smooth_lines as a fresh reading
// mended them, each shown by a run: the program as `./demos run` saves it, the program's own
// functions in a window of this process (a fresh one where GL's starting state matters), a
// variant built from its experiment, or a query of the GL in use. Each sentence is then found in
// its page (EXPECT_LESSON_SAYS), which ties it for the number and rule checks.
#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glut.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "demo_frame.h"

// The program's source in a namespace of its own, main renamed out of the way.
#define main program_main
namespace material_mouse_src {
#include "../../shading/material_mouse.cpp"
}
#undef main

namespace {

using demo::Image;
using demo::Rgb;

// The probes draw into this window's back buffer and read it back.
constexpr int kSize = 500;

void ensureWindow()
{
    demo::ensureContext(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH, kSize, kSize);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

// The pixel (x, y) of the back buffer, (0, 0) the top-left as the lessons number them.
Rgb pixel(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

// Why the lessons' figures cannot be read on this GL; empty on the one they were measured on.
std::string notTheMeasuredGL()
{
    ensureWindow();
    return demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION));
}

#define SKIP_OFF_THE_MEASURED_GL()                                 \
    do {                                                           \
        SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();               \
        if (std::string why_ = notTheMeasuredGL(); !why_.empty())  \
            GTEST_SKIP() << why_;                                  \
    } while (0)

// The picture `./demos run NAME ACTION...` saves (demo_shot, the tool behind it), and what it
// printed.
Image shot(const std::string &name, const std::vector<std::string> &actions, std::string *printed = nullptr)
{
    const std::string out = "mends-b-" + name + "-" + std::to_string(getpid()) + ".png";
    demo::Options o;
    o.executable = demo::programPath("demo_shot");
    o.argv0 = "demo_shot";
    o.args = {name, out};
    o.args.insert(o.args.end(), actions.begin(), actions.end());
    demo::App run("demo_shot", demo::onThisGL(o));
    EXPECT_EQ(run.waitExit(60), demo::exitedWith(0)) << run.errors();
    Image img;
    EXPECT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << run.errors();
    unlink(out.c_str());
    if (printed)
        *printed = run.output();
    return img;
}

// ---- shaded_triangle

// The gallery's start picture is the one a redraw gives, as `./demos run shaded_triangle expose`
// saves it; the plain run saves the first frame, which is the same picture give or take a level,
// with the same grey at the centroid.
TEST(ShadedTriangleMends, ThePictureIsTheRedrawsAndTheFirstFrameALevelFromIt)
{
    SKIP_OFF_THE_MEASURED_GL();
    Image gallery;
    ASSERT_TRUE(gallery.load(demo::sourceDir() + "/docs/gallery/shaded_triangle-start.png"));
    const Image redrawn = shot("shaded_triangle", {"expose"}), first = shot("shaded_triangle", {});
    ASSERT_FALSE(redrawn.empty());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(redrawn.diff(gallery, 0), 0) << "the expose run saves the gallery's picture";
    EXPECT_EQ(first.diff(gallery, 1), 0) << "the first frame within a level of it";
    const int cx = 194, cy = 305;   // the centroid (11.67, 11.67): x_w = 194.4, 499 - y_w = 305.6
    EXPECT_TRUE(demo::colourAt(gallery, cx, cy, Rgb{85, 85, 85}, demo::kExact));
    EXPECT_TRUE(demo::colourAt(first, cx, cy, Rgb{85, 85, 85}, demo::kExact));
    EXPECT_LESSON_SAYS("shaded_triangle", "This picture is taken after a redraw, as `./demos run shaded_triangle expose` saves it.");
    EXPECT_LESSON_SAYS("shaded_triangle", "`./demos run shaded_triangle` alone saves the window's very first frame, which llvmpipe "
                                          "may draw a level apart from every later redraw in one block of pixels: the same "
                                          "triangle, the same centroid.");
}

// ---- material_mouse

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

// ---- masked_blend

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

// ---- smooth_lines

// zink's line width granularity, and what the program's one decimal makes of it. Only zink
// answers so: elsewhere there is nothing of it to see.
TEST(SmoothLinesMends, ZinkAnswersAGranularityThatOneDecimalPrintsAsZero)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    const std::string renderer = (const char *)glGetString(GL_RENDERER);
    if (renderer.rfind("zink", 0) != 0)
        GTEST_SKIP() << "the sentence is of zink; this GL is " << renderer;
    GLfloat granularity = 0;
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    EXPECT_EQ(granularity, 1.0f / 128);
    START(app, "smooth_lines");
    ASSERT_TRUE(app.waitOutput([](const std::string &o) { return o.find("RANGE") != std::string::npos && o.back() == '\n'; }));
    EXPECT_NE(app.output().find("GL_LINE_WIDTH_GRANULARITY value is 0.0\n"), std::string::npos) << app.output();
    EXPECT_LESSON_SAYS("smooth_lines", "zink, Mesa's GL on Vulkan, answers 1/128 (" + demo::fixed(granularity, 7) +
                                           ") for the granularity, which the program's one decimal prints as 0.0.");
    demo::expectCleanEscape(app);
}

} // namespace
