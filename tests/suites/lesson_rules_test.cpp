// The rules of GL that the lessons state (docs/lessons), each shown by a small probe of this GL in
// the test process: a display list compiled around a changing variable, a normal of length 2
// with and without GL_NORMALIZE, colour material enabled in three orders, and so on, most of
// them with a program's own functions. Each rule's sentence is then found in its page
// (EXPECT_LESSON_SAYS), which ties it for the rule check (lesson_numbers_test): change the page
// or what GL does and a case here fails. One banner a lesson, in the pages' order.
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo_frame.h"

// The programs' sources, each in a namespace of its own, main renamed out of the way.
#define main program_main
namespace masked_blend_src {
#include "../../blending/masked_blend.cpp"
}
namespace material_mouse_src {
#include "../../shading/material_mouse.cpp"
}
#undef main

using demo::Rgb;

namespace {

// Every probe draws into this window's back buffer and reads it back.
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

// The whole back buffer, bottom row first.
std::vector<unsigned char> backBuffer()
{
    std::vector<unsigned char> px(kSize * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A state every probe starts from: GL's own defaults for what the probes touch, an identity
// projection and modelview and a black, cleared window.
void freshState()
{
    ensureWindow();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Why the rules' figures cannot be read on this GL; empty on the one they were measured on
// (llvmpipe of Mesa 22.3), as the number check has it.
std::string notTheMeasuredGL()
{
    ensureWindow();
    const std::string version = (const char *)glGetString(GL_VERSION);
    const std::string renderer = (const char *)glGetString(GL_RENDERER);
    if (version.find("Mesa 22.3") != std::string::npos && renderer.rfind("llvmpipe", 0) == 0)
        return "";
    return "the rules' figures are measured with llvmpipe of Mesa 22.3; this GL is " + renderer + ", " + version;
}

#define SKIP_OFF_THE_MEASURED_GL()                                 \
    do {                                                           \
        SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();               \
        if (std::string why_ = notTheMeasuredGL(); !why_.empty())  \
            GTEST_SKIP() << why_;                                  \
    } while (0)

// ---- every lesson with a twin

// The words of shader-based GL stay in the core-profile sections: outside them (and the recap
// table's column on the twin) no page uses them.
TEST(TwinSectionRules, TheWordsOfShaderBasedGLStayInTheirSection)
{
    static const std::regex words(R"(shader|buffer object|vertex array object|uniform|GLSL)", std::regex::icase);
    for (const std::string &name : demo::programNames()) {
        const std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + name + ".md");
        std::istringstream lines(page);
        bool inSection = false;
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            number++;
            if (line.rfind("## ", 0) == 0)
                inSection = line == "## In core-profile GL";
            if (inSection)
                continue;
            if (line.rfind("|", 0) == 0 && line.size() > 1)   // a table row without its last column
                line = line.substr(0, line.rfind('|', line.size() - 2));
            EXPECT_FALSE(std::regex_search(line, words)) << "docs/lessons/" << name << ".md:" << number << ": " << line;
        }
        EXPECT_LESSON_SAYS(name, "*For readers who know shader-based GL: the words of this section (shaders, buffer objects and "
                                 "the like) are not used elsewhere in the lessons, but in the recap's column on the twin.*");
    }
}

// ---- shaded_triangle

// GLUT's loop, not the program's: a program that has drawn sleeps in GLUT's wait for events,
// and GLUT calls its display again when the window needs it.
TEST(ShadedTriangleRules, GlutRunsTheLoopAndCallsDisplay)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "shaded_triangle");
    demo::Image drawn = app.settled();
    EXPECT_TRUE(app.idle()) << "the program, having drawn, waits in GLUT's loop";
    // A fill in a colour the program never draws, with an expose: only a new call of display
    // paints over it.
    const Rgb fill{1, 2, 3};
    app.fill(fill, true);
    demo::Image redrawn = app.waitPicture([&](const demo::Image &img) { return img.count([&](Rgb p) { return p == fill; }) == 0; },
                                          "display called again over the filled window");
    EXPECT_EQ(redrawn.count([&](Rgb p) { return p == fill; }), 0);
    EXPECT_LE(redrawn.diff(drawn), 2) << "the same triangle, drawn again";
    EXPECT_LESSON_SAYS("shaded_triangle", "With GLUT a program does not run a loop of its own.");
}

// ---- list_row

// A list copies a value when the call that takes it is compiled: c is blue before glNewList,
// red just before glColor3fv, green after it; the list draws red. Compiling draws nothing.
TEST(ListRowRules, AListCopiesAValueWhenItsCallIsCompiled)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLfloat c[3] = {0, 0, 1};
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    c[0] = 1, c[2] = 0;   // red
    glColor3fv(c);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glTranslatef(1.5f, 0, 0);
    glEndList();
    c[0] = 0, c[1] = 1;   // green
    EXPECT_EQ(pixel(250, 250), (Rgb{0, 0, 0})) << "GL_COMPILE drew nothing";
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f) << "GL_COMPILE did not move the matrix";
    glColor3f(0, 0, 1);
    glCallList(list);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "the colour the call was compiled with";
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 1.5f) << "a playback moves the matrix it finds";
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[0], 1.0f) << "the list's colour stays current after it";
    glDeleteLists(list, 1);
    EXPECT_LESSON_SAYS("list_row", "A display list captures values, not variables: `glColor3fv(c)` in a list copies what `c` holds "
                                   "when that call is compiled into the list, not what it held at `glNewList` nor what it holds "
                                   "when the list is played.");
    EXPECT_LESSON_SAYS("list_row", "`GL_COMPILE` only records: nothing is drawn and the matrix does not move during `init`.");
}

// The list of list_row (a colour, a triangle, a move of 1.5), played under a matrix M, a scale
// by 2 along x: the playback multiplies M on the right, M * T(1.5), so the corner (0, 0) of the
// next call lands at x = 3 (first moved, then scaled), not at 1.5 (scaled, then moved). Each
// playback sets the colour and moves on from wherever the matrix is.
GLuint listRowList()
{
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1.0, 0.0, 0.0);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0, 0.0);
    glVertex2f(1.0, 0.0);
    glVertex2f(0.0, 1.0);
    glEnd();
    glTranslatef(1.5, 0.0, 0.0);
    glEndList();
    return list;
}

TEST(ListRowRules, APlaybackMultipliesWhateverMatrixIsCurrent)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLuint list = listRowList();
    glScalef(2, 1, 1);
    GLfloat m[16];
    for (int k = 1; k <= 2; k++) {
        glColor3f(0, 1, 0);
        glCallList(list);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[0], 2.0f) << "M stays on the left";
        EXPECT_EQ(m[12], 3.0f * (float)k) << "after " << k << " playbacks: M * T(1.5 k), the origin at x = 3 k";
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f) << "each playback sets the colour";
    }
    glDeleteLists(list, 1);
    EXPECT_LESSON_SAYS("list_row", "A display list is a recording of GL commands, played back by `glCallList`.");
    EXPECT_LESSON_SAYS("list_row", "Each `glCallList` multiplies whatever matrix is current:");
    EXPECT_LESSON_SAYS("list_row", "Here T(d) is a move of d units along x (the `glTranslatef` in the list), and the product "
                                   "M * T(d) means: first move by d, then apply M.");
}

// What a list changes stays changed after glCallList: colour, matrix, enables; a push before
// and a pop after give them back, glPushMatrix the matrix and glPushAttrib the rest.
// GL_COMPILE_AND_EXECUTE runs the commands as it records them, GL_COMPILE does not.
TEST(ListRowRules, AListsChangesStayUnlessPushedAndPopped)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    freshState();
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    glTranslatef(1.5, 0, 0);
    glEnable(GL_BLEND);
    glEndList();
    auto state = [] {
        GLfloat m[16], c[4];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_CURRENT_COLOR, c);
        return std::vector<float>{m[12], c[0], c[1], (float)glIsEnabled(GL_BLEND)};
    };
    glColor3f(0, 1, 0);
    const std::vector<float> before = state();
    glCallList(list);
    EXPECT_EQ(state(), (std::vector<float>{1.5f, 1, 0, 1})) << "moved, red, blending on";
    freshState();
    glColor3f(0, 1, 0);
    glPushMatrix();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glCallList(list);
    glPopAttrib();
    glPopMatrix();
    EXPECT_EQ(state(), before) << "pushed and popped: the matrix, the colour and the enable back";
    glDisable(GL_BLEND);
    glDeleteLists(list, 1);

    freshState();
    GLuint run = glGenLists(1);
    glNewList(run, GL_COMPILE_AND_EXECUTE);
    glColor3f(1, 0, 0);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glEndList();
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "GL_COMPILE_AND_EXECUTE drew as it recorded";
    freshState();
    glCallList(run);
    EXPECT_EQ(pixel(250, 250), (Rgb{255, 0, 0})) << "and recorded too";
    glDeleteLists(run, 1);
    EXPECT_LESSON_SAYS("list_row", "Whatever state a list changes stays changed after `glCallList`: colour, matrix, enables.");
    EXPECT_LESSON_SAYS("list_row", "When that is not wanted, wrap the call in `glPushMatrix`/`glPopMatrix` (or "
                                   "`glPushAttrib`/`glPopAttrib`): `glPushMatrix` saves a copy of the current matrix and "
                                   "`glPopMatrix` brings it back; `glPushAttrib` and `glPopAttrib` do the same for other state.");
    EXPECT_LESSON_SAYS("list_row", "`GL_COMPILE` does not run the commands; `GL_COMPILE_AND_EXECUTE` would also run them once, "
                                   "there and then.");
}

// ---- material_mouse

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
                                         "the sphere starts white, its centre pixel " + std::to_string(orders[1].centre) +
                                         ", with no colour given after.");
    EXPECT_LESSON_SAYS("material_mouse", "after `glColorMaterial`, as `init` has it, Mesa 22.3 applies the current colour only when it changes after `glEnable(GL_COLOR_MATERIAL)`");
}

// ---- glossary

// GL lights with the normal as it is given: masked_blend's sphere drawn at half scale with
// radius 0.8 is the same sphere, but the scale makes its normals of length 2, which light it
// brighter, unless GL_NORMALIZE makes them of length 1 again.
TEST(GlossaryRules, GLUsesANormalAsGivenUnlessNormalizeIsOn)
{
    SKIP_OFF_THE_MEASURED_GL();
    auto sphere = [](bool halfScale, bool normalize) {
        freshState();
        masked_blend_src::init();
        masked_blend_src::reshape(kSize, kSize);
        if (normalize)
            glEnable(GL_NORMALIZE);
        GLfloat solid[] = {0.75, 0.75, 0.0, 1.0}, zero[] = {0, 0, 0, 1};
        glPushMatrix();
        glTranslatef(-0.15f, -0.15f, 8.0f);
        glMaterialfv(GL_FRONT, GL_EMISSION, zero);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, solid);
        if (halfScale) {
            glScalef(0.5f, 0.5f, 0.5f);
            glutSolidSphere(0.8, 16, 16);
        } else {
            glCallList(masked_blend_src::sphereList);
        }
        glPopMatrix();
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        return pixel(265, 240);
    };
    const Rgb asDrawn = sphere(false, false), longNormals = sphere(true, false), normalized = sphere(true, true);
    EXPECT_EQ(asDrawn, (Rgb{189, 189, 10}));
    EXPECT_EQ(longNormals, (Rgb{255, 255, 255})) << "normals of length 2 light it brighter";
    EXPECT_EQ(normalized, asDrawn) << "GL_NORMALIZE gives them length 1 again";
    EXPECT_LESSON_SAYS("glossary", "GL uses the normal as it is given: the lighting sum expects length 1");
    EXPECT_LESSON_SAYS("glossary", "and a longer normal lights the surface brighter unless `GL_NORMALIZE` is on.");
    EXPECT_LESSON_SAYS("glossary", "A scale lengthens the normals: masked_blend's sphere drawn at half scale with radius 0.8 has "
                                   "normals of length 2, and its pixel (265, 240) goes from " + demo::str(asDrawn) + " to " +
                                   demo::str(longNormals) + ", back to " + demo::str(normalized) + " with `GL_NORMALIZE`.");
}

// ---- smooth_lines

// The range the program prints, GL_LINE_WIDTH_RANGE, is the range of smoothed lines; plain wide
// lines have a range of their own (the same numbers on llvmpipe) and are measured otherwise: a
// plain line 3 wide, nearer horizontal than vertical, covers 3 pixels in each column however
// it is turned.
TEST(SmoothLinesRules, ThePrintedRangeIsThatOfSmoothedLines)
{
    SKIP_OFF_THE_MEASURED_GL();
    freshState();
    GLfloat printed[2], smooth[2], aliased[2], granularity = 0, smoothGranularity = 0;
    glGetFloatv(GL_LINE_WIDTH_RANGE, printed);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smooth);
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliased);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, &smoothGranularity);
    EXPECT_EQ(printed[0], smooth[0]);
    EXPECT_EQ(printed[1], smooth[1]);
    EXPECT_EQ(granularity, smoothGranularity);
    for (double degrees : {0.0, 20.0, 40.0}) {
        freshState();
        glLineWidth(3);
        glColor3f(1, 1, 1);
        const double t = degrees * M_PI / 180;
        glBegin(GL_LINES);
        glVertex2d(-0.8 * cos(t), -0.8 * sin(t));
        glVertex2d(0.8 * cos(t), 0.8 * sin(t));
        glEnd();
        glLineWidth(1);
        int lit = 0;
        for (int y = 0; y < kSize; y++)
            lit += pixel(200, y) == Rgb{255, 255, 255};
        EXPECT_EQ(lit, 3) << "pixels lit in column 200 of a plain line turned " << degrees << " degrees";
    }
    EXPECT_LESSON_SAYS("smooth_lines", "At start it prints the widths this GL draws smoothed lines in");
    EXPECT_LESSON_SAYS("smooth_lines", "`GL_ALIASED_LINE_WIDTH_RANGE`, " + demo::fixed(aliased[0], 1) + " to " +
                                           demo::fixed(aliased[1], 1) + " on llvmpipe too");
    EXPECT_LESSON_SAYS("smooth_lines", "a plain line 3 wide covers 3 pixels in each column");
}

// ---- smooth_cube

// A quad with a colour at each corner, drawn as smooth_cube draws, with glDrawElements and
// GL_QUADS, and as the two triangles the twin makes of it, {q0, q1, q3} and {q1, q2, q3}:
// llvmpipe's split is that one there, not {q0, q1, q2} and {q0, q2, q3}, which shades the quad
// otherwise. The split is the driver's: the same quad between glBegin and glEnd is split the
// other way.
TEST(SmoothCubeRules, LlvmpipeSplitsAQuadOfAnIndexListAsTheTwinDoes)
{
    SKIP_OFF_THE_MEASURED_GL();
    const GLfloat corner[4][2] = {{-0.8f, -0.7f}, {0.7f, -0.8f}, {0.8f, 0.6f}, {-0.6f, 0.8f}};
    const GLfloat colour[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    auto elements = [&](GLenum mode, std::vector<GLubyte> order) {
        freshState();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, corner);
        glColorPointer(3, GL_FLOAT, 0, colour);
        glDrawElements(mode, (GLsizei)order.size(), GL_UNSIGNED_BYTE, order.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        return backBuffer();
    };
    const std::vector<unsigned char> quad = elements(GL_QUADS, {0, 1, 2, 3});
    const std::vector<unsigned char> twins = elements(GL_TRIANGLES, {0, 1, 3, 1, 2, 3});
    const std::vector<unsigned char> other = elements(GL_TRIANGLES, {0, 1, 2, 0, 2, 3});
    EXPECT_TRUE(quad == twins) << "the quad is the triangles {q0, q1, q3} and {q1, q2, q3}";
    EXPECT_FALSE(quad == other) << "the other split shades it otherwise";
    freshState();
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glColor3fv(colour[k]);
        glVertex2fv(corner[k]);
    }
    glEnd();
    EXPECT_TRUE(backBuffer() == other) << "between glBegin and glEnd llvmpipe splits it the other way";
    EXPECT_LESSON_SAYS("smooth_cube", "each split into two triangles the way llvmpipe splits a quad of an index list");
}

// gluPerspective's frustum is cut at the far plane too: with the program's 1 and 20, a point
// at distance 19.9 is drawn and one at 20.1 is not, as one at 0.9 is not and one at 1.1 is.
TEST(SmoothCubeRules, TheFrustumIsCutAtTheNearAndTheFarPlane)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    struct Case {
        double distance;
        bool drawn;
    };
    const Case cases[] = {{0.9, false}, {1.1, true}, {19.9, true}, {20.1, false}};
    for (const Case &c : cases) {
        freshState();
        glMatrixMode(GL_PROJECTION);
        gluPerspective(30.0, 1.0, 1.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glPointSize(5);
        glColor3f(1, 1, 1);
        glBegin(GL_POINTS);
        glVertex3d(0, 0, -c.distance);
        glEnd();
        glPointSize(1);
        EXPECT_EQ(pixel(250, 250) == (Rgb{255, 255, 255}), c.drawn) << "a point at distance " << c.distance;
    }
    EXPECT_LESSON_SAYS("smooth_cube", "They give a frustum, a pyramid cut at the near plane and at the far plane.");
}

} // namespace
