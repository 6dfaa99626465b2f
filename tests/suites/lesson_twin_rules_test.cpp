// What the lessons' core-profile sections say of the twins' code (docs/lessons, "In
// core-profile GL"): what a stand-in for the fixed pipeline keeps and in what order, each shown
// by the twin's own functions (core/NAME_core.cpp, on core/standins/) run in a 3.3 core context
// of this process, and the phrase then found in its page. One banner a lesson.
// Every stand-in's header here, outside the twins' namespaces below.
#include "standins/context.h"   // first: libepoxy's GL header before any other
#include "standins/frame.h"
#include "standins/lighting.h"
#include "standins/matrix.h"
#include "standins/selection.h"
#include "standins/shapes.h"
#include "standins/vertices.h"
#include "accum_core.h"
#include "scene_core.h"

#include "display.h"
#include "image.h"
#include "lessons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The twins' sources, each in a namespace of its own, main renamed out of the way.
#define main program_main
namespace shaded_triangle_core_src {
#include "../../core/shaded_triangle_core.cpp"
}
namespace blend_order_core_src {
#include "../../core/blend_order_core.cpp"
}
namespace masked_blend_core_src {
#define glutSwapBuffers() ((void)0)   // the probes read the frame in the back buffer
#include "../../core/masked_blend_core.cpp"
#undef glutSwapBuffers
}
namespace smooth_cube_core_src {
#include "../../core/smooth_cube_core.cpp"
}
namespace orbit_light_core_src {
#include "../../core/orbit_light_core.cpp"
}
namespace smooth_lines_core_src {
#include "../../core/smooth_lines_core.cpp"
}
namespace jitter_ortho_core_src {
#include "../../core/jitter_ortho_core.cpp"
}
namespace jitter_persp_core_src {
#include "../../core/jitter_persp_core.cpp"
}
namespace board_pick_core_src {
#include "../../core/board_pick_core.cpp"
}
namespace list_row_core_src {
#include "../../core/list_row_core.cpp"
}
namespace overlap_pick_core_src {
#include "../../core/overlap_pick_core.cpp"
}
namespace material_mouse_core_src {
#include "../../core/material_mouse_core.cpp"
}
#undef main

namespace {

// A 3.3 core context in a window of this process, made as the twins make theirs, 650 x 500 for
// every twin here; every probe draws into its back buffer, in a viewport at its bottom left.
void ensureCoreWindow()
{
    const int w = 650, h = 500;
    static bool made = false;
    if (made)
        return;
    setenv("DISPLAY", demo::displayName().c_str(), 1);
    int argc = 1;
    char name[] = "in-process-core";
    char *argv[] = {name, nullptr};
    twinInit(&argc, argv, GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(w, h);
    glutCreateWindow(name);
    made = true;
}

// Declares nothing: one statement that skips a test of the rules off the GL their pictures were
// measured on, saying so, once the core context is made.
#define SKIP_OFF_THE_MEASURED_GL() SKIP_OFF_THE_MEASURED_GL_AFTER(ensureCoreWindow())

struct Rgb8 {
    int r, g, b;
    bool operator==(const Rgb8 &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Pixel (x, y) of the back buffer, (0, 0) the top-left of a viewport `height` tall at the
// window's bottom left.
Rgb8 pixelAt(int x, int y, int height)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb8{p[0], p[1], p[2]};
}

// ---- shaded_triangle

// The context is 3.3 core: no compatibility calls (glBegin, glShadeModel, the matrix calls
// gluOrtho2D makes).
TEST(ShadedTriangleTwinRules, TheCoreContextHasNoFixedPipeline)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_FALSE(epoxy_has_gl_extension("GL_ARB_compatibility"));
    EXPECT_LESSON_SAYS("shaded_triangle", "The twin `core/shaded_triangle_core.cpp` draws the same triangle with OpenGL 3.3 core, where "
                                          "`glBegin`, `glShadeModel` and `gluOrtho2D` are gone");
}

// init's buffer object holds each corner's position and colour side by side, and the vertex
// array object points the shader's two inputs into it; the matrix handed over is gluOrtho2D's;
// GL mixes the shader's output with the barycentric weights, and declared flat it takes the last
// corner's colour, or the first's after glProvokingVertex.
TEST(ShadedTriangleTwinRules, TheStandInHoldsTheCornersAndGLMixesTheOutput)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace shaded_triangle_core_src;
    using shaded_triangle_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using shaded_triangle_core_src::projection;
    using shaded_triangle_core_src::modelview;
    init();
    glBindVertexArray(triangleVao);
    GLint buffer0 = 0, buffer1 = 0, stride = 0, size1 = 0, enabled0 = 0, enabled1 = 0;
    void *offset1 = nullptr;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer1);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size1);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled1);
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset1);
    glBindVertexArray(0);
    EXPECT_NE(buffer0, 0);
    EXPECT_EQ(buffer0, buffer1) << "both inputs in one buffer object";
    EXPECT_EQ(stride, 5 * (GLint)sizeof(GLfloat)) << "a row a corner";
    EXPECT_EQ((size_t)offset1, 2 * sizeof(GLfloat)) << "the colour beside the position";
    EXPECT_EQ(size1, 3);
    EXPECT_TRUE(enabled0 && enabled1);

    glViewport(0, 0, 500, 500);
    reshape(500, 500);
    const Matrix pm = multiply(projection.top(), modelview.top());
    EXPECT_FLOAT_EQ(pm.m[0], 2.0f / 30) << "gluOrtho2D(0, 30, 0, 30)'s matrix";
    EXPECT_FLOAT_EQ(pm.m[5], 2.0f / 30);
    EXPECT_FLOAT_EQ(pm.m[12], -1.0f);
    EXPECT_FLOAT_EQ(pm.m[13], -1.0f);
    display();
    GLfloat handed[16];
    glGetUniformfv(program, glGetUniformLocation(program, "projectionModelview"), handed);
    EXPECT_EQ(std::vector<GLfloat>(handed, handed + 16), std::vector<GLfloat>(pm.m, pm.m + 16)) << "handed over as a uniform";
    // The centroid's pixel (194, 305): a third of each corner.
    const Rgb8 centre = pixelAt(194, 305, 500);
    EXPECT_NEAR(centre.r, 85, 1);
    EXPECT_NEAR(centre.g, 85, 1);
    EXPECT_NEAR(centre.b, 85, 1);

    const char *flatVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;
uniform mat4 projectionModelview;
flat out vec4 shade;
void main()
{
    shade = colour;
    gl_Position = projectionModelview * vec4(position, 0.0, 1.0);
}
)";
    const char *flatFragment = R"(
flat in vec4 shade;
out vec4 fragColour;
void main()
{
    fragColour = shade;
}
)";
    GLuint flat = twinProgram(flatVertex, flatFragment);
    for (bool first : {false, true}) {
        glProvokingVertex(first ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(flat);
        glUniformMatrix4fv(glGetUniformLocation(flat, "projectionModelview"), 1, GL_FALSE, pm.m);
        glBindVertexArray(triangleVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        EXPECT_EQ(pixelAt(194, 305, 500), first ? (Rgb8{255, 0, 0}) : (Rgb8{0, 0, 255}))
            << (first ? "the first corner's colour" : "the last corner's colour");
    }
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    glDeleteProgram(flat);
    EXPECT_LESSON_SAYS("shaded_triangle", "`init` copies them once into a buffer object, and a [vertex array](glossary.md#vertex-array) "
                                          "object records where each of the two inputs of the vertex shader finds its numbers in it; "
                                          "`glDrawArrays(GL_TRIANGLES, 0, 3)` then draws the triangle in place of `glBegin`, the "
                                          "`glColor3f` and `glVertex2f` pairs and `glEnd`.");
    EXPECT_LESSON_SAYS("shaded_triangle", "It places the corner with the matrix the program hands it as a uniform, the product of its "
                                          "own projection and modelview matrices (its `aspectFitOrtho2D` builds the same matrix as "
                                          "`gluOrtho2D`), and passes the colour on as the output `shade`.");
    EXPECT_LESSON_SAYS("shaded_triangle", "GL mixes that output across the triangle with the barycentric weights of \"The maths\", and "
                                          "the [fragment](glossary.md#fragment) shader writes each pixel's mixture as it is: that is "
                                          "the smooth shading that `glShadeModel(GL_SMOOTH)` chose.");
    EXPECT_LESSON_SAYS("shaded_triangle", "Declared `flat out vec4 shade` (and `flat in` in the fragment shader), the output would not "
                                          "be mixed: the whole triangle would take the last corner's colour, as the flat experiment "
                                          "shows (`glProvokingVertex` can make it the first).");
}

// ---- list_row

// The context the twin asks for is a core one, of 3.3, where a display list cannot be made.
TEST(ListRowTwinRules, TheCoreContextHasNoDisplayLists)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    // A core context offers no compatibility calls: glNewList and glCallList are not there.
    EXPECT_FALSE(epoxy_has_gl_extension("GL_ARB_compatibility"));
    EXPECT_LESSON_SAYS("list_row", "The twin `core/list_row_core.cpp` draws the same row and line with OpenGL 3.3 core, which "
                                   "has no display lists");
}

// The twin's stand-in for the list: init puts the triangle's corners once into a buffer object
// that a vertex array object describes; callList sets the colour the twin keeps, draws, and
// moves the twin's own modelview matrix on, and those effects stay after each call; display
// never loads the identity, so a second drawing starts where the first ended.
TEST(ListRowTwinRules, TheStandInKeepsTheCornersAndReplaysTheCommands)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace list_row_core_src;
    using list_row_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using list_row_core_src::projection;
    using list_row_core_src::modelview;
    init();
    ASSERT_TRUE(glIsVertexArray(triangleVao));
    glBindVertexArray(triangleVao);
    GLint buffer = 0, size = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    ASSERT_NE(buffer, 0) << "the triangle's corners are in a buffer object";
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, (GLint)sizeof triangleCorners) << "its three corners";
    std::vector<GLfloat> kept(6);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof triangleCorners, kept.data());
    EXPECT_EQ(kept, (std::vector<GLfloat>{0, 0, 1, 0, 0, 1}));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);

    reshape(649, 50);
    setColour(0, 1, 0);
    callList();
    EXPECT_EQ(current[0], 1.0f) << "the call set red, kept by the twin, and it stays";
    EXPECT_EQ(current[1], 0.0f);
    EXPECT_EQ(modelview.top().m[12], 1.5f) << "and moved the twin's modelview matrix, which stays moved";
    GLint colourAt = glGetUniformLocation(program, "colour");
    GLfloat handed[4] = {0, 0, 0, 0};
    glGetUniformfv(program, colourAt, handed);
    EXPECT_EQ(handed[0], 1.0f) << "the colour went to the fragment shader as a uniform";

    reshape(649, 50);
    glClearColor(0, 0, 0, 0);
    display();
    EXPECT_EQ(modelview.top().m[12], 15.0f) << "ten calls: the line drawn through M * T(15)";
    EXPECT_EQ(pixelAt(6, 31, 50), (Rgb8{255, 0, 0})) << "the first triangle";
    EXPECT_EQ(pixelAt(380, 25, 50), (Rgb8{255, 0, 0})) << "the line, red, from x = 15";
    display();
    EXPECT_EQ(modelview.top().m[12], 30.0f) << "display never loads the identity: the row runs away";
    EXPECT_EQ(pixelAt(6, 31, 50), (Rgb8{0, 0, 0})) << "the second drawing starts at x = 15";
    EXPECT_EQ(pixelAt(381, 31, 50), (Rgb8{255, 0, 0})) << "its first triangle at pixel 375";
    reshape(649, 50);
    EXPECT_EQ(modelview.top().m[12], 0.0f) << "only reshape resets it";

    EXPECT_LESSON_SAYS("list_row", "The triangle's corners go once, in `init`, into a buffer object that a "
                                   "[vertex array](glossary.md#vertex-array) object describes: that part of the list, the numbers kept on the GL's side to be drawn again, is "
                                   "what the core profile still has.");
    EXPECT_LESSON_SAYS("list_row", "The rest was commands, and a function of the program replays them: it sets the current colour, "
                                   "which the twin keeps itself and hands to the [fragment](glossary.md#fragment) shader as a "
                                   "uniform, draws the triangle with one `glDrawArrays`, and moves the origin in the twin's own "
                                   "modelview matrix.");
    EXPECT_LESSON_SAYS("list_row", "So the list's effects on the state stay after each call, as they did after `glCallList`: the "
                                   "colour and the move.");
    EXPECT_LESSON_SAYS("list_row", "`display` is the original's, with the replay in place of `glCallList`.");
    EXPECT_LESSON_SAYS("list_row", "The shader draws each vertex through the matrix it is given, and the twin gives it the one it "
                                   "has piled up; that the picture runs away is the program's doing, not GL's.");
}

// ---- blend_order

// Each triangle in a buffer object of its own, made once in init; its colour, alpha included,
// handed to the shader as a uniform; the matrices the twin's own stacks, handed over as one
// product; blending as in the original: the overlap (48, 239, 191) at start.
TEST(BlendOrderTwinRules, TheStandInsHoldTheCornersTheColourAndTheMatrices)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace blend_order_core_src;
    using blend_order_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using blend_order_core_src::projection;
    using blend_order_core_src::modelview;
    init();
    GLint buffers[2] = {0, 0};
    const GLuint vaos[2] = {leftVao, rightVao};
    for (int k = 0; k < 2; k++) {
        glBindVertexArray(vaos[k]);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffers[k]);
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)buffers[k]);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, 9 * (GLint)sizeof(GLfloat)) << "three corners";
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glBindVertexArray(0);
    EXPECT_TRUE(buffers[0] && buffers[1] && buffers[0] != buffers[1]) << "a buffer object each";
    glViewport(0, 0, 200, 200);
    reshape(200, 200);
    leftFirst = 1;
    display();
    GLfloat colour[4], pm[16];
    glGetUniformfv(program, glGetUniformLocation(program, "colour"), colour);
    glGetUniformfv(program, glGetUniformLocation(program, "projectionModelview"), pm);
    EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{0, 1, 1, 0.75f})) << "cyan, drawn last, alpha included";
    const Matrix product = multiply(projection.top(), modelview.top());
    EXPECT_EQ(std::vector<GLfloat>(pm, pm + 16), std::vector<GLfloat>(product.m, product.m + 16));
    EXPECT_FLOAT_EQ(pm[0], 2.0f) << "glOrtho(0, 1, 0, 1)'s x scale, as GL 1.1 works it out";
    EXPECT_FLOAT_EQ(pm[12], -1.0f);
    EXPECT_EQ(pixelAt(100, 100, 200), (Rgb8{48, 239, 191})) << "every fragment in the uniform's colour, blended";
    EXPECT_EQ(pixelAt(40, 100, 200), (Rgb8{191, 191, 0}));
    glDisable(GL_BLEND);
    EXPECT_LESSON_SAYS("blend_order", "Each triangle's corners are in a buffer object of their own, made once in `init`, and one "
                                      "`glDrawArrays` draws them in place of `glBegin`, `glVertex3f` and `glEnd`.");
    EXPECT_LESSON_SAYS("blend_order", "Its colour, alpha included, goes to the shader as a uniform in place of `glColor4f`, and the "
                                      "fragment shader hands that colour on to every fragment.");
    EXPECT_LESSON_SAYS("blend_order", "The matrices are the program's own stacks, multiplied as GL multiplies them, and go to the "
                                      "vertex shader as one uniform.");
}

// ---- masked_blend

// The twin's display keeps the original's blend function, depth mask and order, line for line,
// and its `material` keeps the cube's diffuse colour, alpha included, and emission for the
// shader: the sphere's pixel (265, 240) is the original's (189, 189, 10).
TEST(MaskedBlendTwinRules, TheBlendAndTheMaskAreTheOriginalsAndMaterialKeepsTheColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto lines = [](const std::string &file) {
        std::vector<std::string> kept;
        std::istringstream in(demo::readFile(demo::sourceDir() + "/" + file));
        for (std::string line; std::getline(in, line);)
            if (line.find("glBlendFunc(") != std::string::npos || line.find("glDepthMask(") != std::string::npos ||
                line.find("glEnable(GL_BLEND)") != std::string::npos || line.find("glDisable(GL_BLEND)") != std::string::npos)
                kept.push_back(line);
        return kept;
    };
    EXPECT_EQ(lines("core/masked_blend_core.cpp"), lines("blending/masked_blend.cpp"));
    ensureCoreWindow();
    using namespace masked_blend_core_src;
    using masked_blend_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using masked_blend_core_src::projection;
    using masked_blend_core_src::modelview;
    init();
    glViewport(0, 0, 500, 500);
    reshape(500, 500);
    display();
    EXPECT_EQ(std::vector<GLfloat>(lighting.diffuse, lighting.diffuse + 4), (std::vector<GLfloat>{0, 0.8f, 0.8f, 0.6f}))
        << "the cube's diffuse colour, its alpha with it";
    EXPECT_EQ(std::vector<GLfloat>(lighting.emission, lighting.emission + 4), (std::vector<GLfloat>{0, 0.3f, 0.3f, 0.6f}));
    const Rgb8 sphereAt = pixelAt(265, 240, 500);
    EXPECT_NEAR(sphereAt.r, 189, 1);
    EXPECT_NEAR(sphereAt.g, 189, 1);
    EXPECT_NEAR(sphereAt.b, 10, 1);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("masked_blend", "`glBlendFunc`, `glDepthMask` and the order, opaque first and translucent last, are unchanged, "
                                       "line for line.");
    EXPECT_LESSON_SAYS("masked_blend", "What `glMaterialfv` did is now the program's own: `material` keeps the cube's diffuse colour "
                                       "and emission for the shader, the diffuse colour's alpha with them.");
}

// ---- smooth_cube

// The core profile has no quads but keeps the polygon smoothing switch; the twin's index list
// is the original's quads, each split {q0, q1, q3}, {q1, q2, q3}, in buffer objects made once;
// its smoothed mode draws into a texture of four samples a pixel, and one more draw over the
// window averages them, giving an edge pixel the share of its samples the cube covers.
TEST(SmoothCubeTwinRules, TrianglesFromTheQuadsAndMultisampledEdges)
{
    SKIP_OFF_THE_MEASURED_GL();
    while (glGetError() != GL_NO_ERROR) {
    }
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM) << "no quads";
    glEnable(GL_POLYGON_SMOOTH);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "the switch is still there";
    glDisable(GL_POLYGON_SMOOTH);
    using namespace smooth_cube_core_src;
    using smooth_cube_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using smooth_cube_core_src::projection;
    using smooth_cube_core_src::modelview;
    init();
    glViewport(0, 0, 200, 200);
    reshape(200, 200);
    polySmooth = true;
    display();
    // Where the shaders are GLSL 3.30 the samples are a multisample texture the shader reads.
    GLint samples = 0;
    ASSERT_FALSE(twinShadersES());
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, samplesColour);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &samples);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    EXPECT_EQ(samples, 4) << "four samples a pixel";
    glBindVertexArray(cubeVao);
    GLint elements = 0, corners = 0, colours = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &corners);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &colours);
    EXPECT_TRUE(elements && corners && colours && corners != colours) << "three buffer objects";
    std::vector<GLubyte> kept(36);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 36, kept.data());
    glBindVertexArray(0);
    const GLubyte quads[6][4] = {{4, 5, 6, 7}, {2, 3, 7, 6}, {0, 4, 7, 3}, {0, 1, 5, 4}, {1, 5, 6, 2}, {0, 3, 2, 1}};
    std::vector<GLubyte> split;
    for (const auto &q : quads)
        for (int k : {0, 1, 3, 1, 2, 3})
            split.push_back(q[k]);
    EXPECT_EQ(kept, split) << "the original's quads, each split as llvmpipe splits a quad of an index list";
    // Edge pixels: in the smoothed picture some are neither black nor as in the depth-tested one.
    std::vector<Rgb8> smoothed, tested;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            smoothed.push_back(pixelAt(x, y, 200));
    polySmooth = false;
    display();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            tested.push_back(pixelAt(x, y, 200));
    int partial = 0;
    for (size_t i = 0; i < tested.size(); i++)
        partial += tested[i] == (Rgb8{0, 0, 0}) && !(smoothed[i] == (Rgb8{0, 0, 0}));
    EXPECT_GT(partial, 50) << "pixels the edge crosses, partly covered";
    // With the shaders compiled as GLSL ES, which has no multisample sampler, the samples are a
    // renderbuffer resolved by a blit: the same mean, pixel for pixel.
    setenv("DEMO_GLSL", "es", 1);
    init();
    unsetenv("DEMO_GLSL");
    glViewport(0, 0, 200, 200);
    reshape(200, 200);
    polySmooth = true;
    display();
    GLint blitSamples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, samplesColour);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &blitSamples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(blitSamples, 4) << "GLSL ES: four samples a pixel in a renderbuffer";
    int blitDiffers = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++)
            blitDiffers += !(pixelAt(x, y, 200) == smoothed[(size_t)y * 200 + x]);
    EXPECT_EQ(blitDiffers, 0) << "the blit's mean and the shader's";
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    EXPECT_LESSON_SAYS("smooth_cube", "The twin `core/smooth_cube_core.cpp` draws the same cube with OpenGL 3.3 core, which has no quads "
                                      "and leaves polygon smoothing, still there, to the driver (llvmpipe does not smooth)");
    EXPECT_LESSON_SAYS("smooth_cube", "The same index list of quads, each split into two triangles the way llvmpipe splits a quad of an "
                                      "index list (GL leaves the split to the driver), so each triangle keeps its quad's winding");
    EXPECT_LESSON_SAYS("smooth_cube", "The corners, their colours and the triangles' indices go into buffer objects once, and "
                                      "`glDrawElements` stays, with `GL_TRIANGLES` in place of `GL_QUADS`.");
    EXPECT_LESSON_SAYS("smooth_cube", "One more draw over the window, through this shader, averages each pixel's samples, read from "
                                      "the texture, its [levels](glossary.md#level) the mean of theirs");
    EXPECT_LESSON_SAYS("smooth_cube", "(where the shaders are GLSL ES, as in the browser, which has no multisample sampler, a "
                                      "`glBlitFramebuffer` from a multisampled renderbuffer makes the same mean)");
    EXPECT_LESSON_SAYS("smooth_cube", "a pixel the cube's edge crosses gets the share of its samples the cube covers, an edge smoothed "
                                      "by how much is covered, as `GL_POLYGON_SMOOTH` asks for.");
    EXPECT_LESSON_SAYS("smooth_cube", "all along the edges: the twin's edges are multisampled, the original's not smoothed, since "
                                      "llvmpipe does not smooth polygons.");
    for (const char *page : {"jitter_ortho", "jitter_persp"}) {
        EXPECT_LESSON_SAYS(page, "Multisampling (MSAA, multisample antialiasing: GL keeps several samples of each pixel, each covered or "
                                 "not, and averages them when the picture is shown)");
    }
}

// ---- orbit_light

// No GL call transforms a light in the core profile: the twin's eyePosition multiplies the
// position by its own modelview matrix of that moment and keeps it, and the lit shader gets
// it as a uniform; its lighting sum is in the vertex shader, once a vertex.
TEST(OrbitLightTwinRules, EyePositionDoesWhatGlLightfvDid)
{
    SKIP_OFF_THE_MEASURED_GL();
    EXPECT_FALSE(epoxy_has_gl_extension("GL_ARB_compatibility")) << "no glLightfv";
    using namespace orbit_light_core_src;
    using orbit_light_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using orbit_light_core_src::projection;
    using orbit_light_core_src::modelview;
    init();
    glViewport(0, 0, 500, 500);
    reshape(500, 500);
    spin = 90;
    display();
    const std::vector<GLfloat> kept(lighting.position, lighting.position + 4);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_NEAR(kept[0], 0, 1e-5);
    EXPECT_NEAR(kept[1], -1.5, 1e-5);
    EXPECT_NEAR(kept[2], -5, 1e-5);
    EXPECT_NEAR(kept[3], 1, 1e-5);
    GLfloat handed[4];
    glGetUniformfv(litShader, glGetUniformLocation(litShader, "lightPosition"), handed);
    EXPECT_EQ(std::vector<GLfloat>(handed, handed + 4), kept) << "the torus's shader gets it as a uniform";
    GLuint shaders[4];
    GLsizei count = 0;
    glGetAttachedShaders(litShader, 4, &count, shaders);
    int vertexSums = 0, fragmentSums = 0;
    for (GLsizei k = 0; k < count; k++) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[k], GL_SHADER_TYPE, &type);
        glGetShaderiv(shaders[k], GL_SHADER_SOURCE_LENGTH, &length);
        std::string source(length, '\0');
        glGetShaderSource(shaders[k], length, nullptr, &source[0]);
        (type == GL_VERTEX_SHADER ? vertexSums : fragmentSums) += source.find("lightPosition") != std::string::npos;
    }
    EXPECT_EQ(vertexSums, 1) << "the sum in the vertex shader";
    EXPECT_EQ(fragmentSums, 0) << "not once a pixel";
    spin = 0;
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("orbit_light", "The twin `core/orbit_light_core.cpp` draws the same torus and marker with OpenGL 3.3 core, where "
                                      "no GL call transforms a light any more");
    EXPECT_LESSON_SAYS("orbit_light", "`eyePosition` is what `glLightfv(GL_POSITION)` did: it multiplies the position by the modelview "
                                      "matrix of that moment, the view times the rotation, and keeps the result in eye coordinates, "
                                      "which the torus's shader then gets as a uniform.");
    EXPECT_LESSON_SAYS("orbit_light", "The sum runs once a vertex, as GL's did, so the bright patch still moves in steps across the "
                                      "facets.");
}

// ---- material_mouse

// The core context has no lighting to enable; the twin's material and light are its own
// numbers, handed to its shader as uniforms at each drawing, the light through the identity; its
// colour material is a switch of the shader and its current colour a uniform that starts white;
// a press copies the stepped numbers into it. The sum runs in the vertex shader, and its first
// picture is the original's start picture, pixel for pixel.
TEST(MaterialMouseTwinRules, TheMaterialTheLightAndTheColourAreUniformsOfOneVertexSum)
{
    SKIP_OFF_THE_MEASURED_GL();
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(0x0B50);   // GL_LIGHTING of the fixed pipeline
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM) << "no lighting to switch on";
    EXPECT_FALSE(epoxy_has_gl_extension("GL_ARB_compatibility")) << "no glMaterialfv, no glColorMaterial";
    using namespace material_mouse_core_src;
    using material_mouse_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using material_mouse_core_src::projection;
    using material_mouse_core_src::modelview;
    const GLfloat starting[4] = {0.5f, 0.5f, 0.5f, 1};
    std::copy_n(starting, 4, diffuseMaterial);
    init();
    using V = std::vector<GLfloat>;
    EXPECT_EQ(V(lighting.position, lighting.position + 4), (V{1, 1, 1, 0})) << "through the identity";
    EXPECT_EQ(V(lighting.colour, lighting.colour + 4), (V{1, 1, 1, 1})) << "the current colour starts white";
    EXPECT_TRUE(lighting.colourMaterial);
    glViewport(0, 0, 500, 500);
    reshape(500, 500);
    display();
    auto uniform = [](const char *name, int n) {
        GLfloat v[4] = {0, 0, 0, 0};
        glGetUniformfv(program, glGetUniformLocation(program, name), v);
        return V(v, v + n);
    };
    GLint switched = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "colourMaterial"), &switched);
    EXPECT_EQ(switched, 1) << "colour material, a switch of the shader";
    EXPECT_EQ(uniform("lightPosition", 4), (V{1, 1, 1, 0}));
    EXPECT_EQ(uniform("specularProduct", 3), (V{1, 1, 1})) << "the program's white specular";
    EXPECT_EQ(uniform("shininess", 1), (V{25}));
    EXPECT_EQ(uniform("colour", 4), (V{1, 1, 1, 1}));
    demo::Image start;
    ASSERT_TRUE(start.load(demo::sourceDir() + "/docs/gallery/material_mouse-start.png"));
    int differ = 0, clamped = 0;
    for (int y = 0; y < 500; y++)
        for (int x = 0; x < 500; x++) {
            const demo::Rgb o = start.at(x, y);
            const Rgb8 t = pixelAt(x, y, 500);
            differ += !(o.r == t.r && o.g == t.g && o.b == t.b);
            clamped += t == (Rgb8{255, 255, 255});
        }
    EXPECT_EQ(differ, 0) << "white from the first drawing: the original's start picture";
    EXPECT_GT(clamped, 100) << "the washed-out highlight: sums above 1 clamped";
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 250, 250);
    EXPECT_NEAR(lighting.colour[0], 0.6f, 1e-6) << "a press copies the stepped numbers into the current colour";
    EXPECT_EQ(V(lighting.colour + 1, lighting.colour + 4), (V{0.5f, 0.5f, 1}));
    EXPECT_EQ(uniform("colour", 4)[0], 1.0f) << "not handed over before the next drawing";
    display();
    EXPECT_EQ(uniform("colour", 4), V(lighting.colour, lighting.colour + 4)) << "the next drawing hands it to the shader";
    EXPECT_EQ(pixelAt(250, 250, 500), (Rgb8{112, 97, 97})) << "the page's centre after a left press";
    GLuint shaders[4];
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    int vertexSums = 0, fragmentSums = 0;
    for (GLsizei k = 0; k < count; k++) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[k], GL_SHADER_TYPE, &type);
        glGetShaderiv(shaders[k], GL_SHADER_SOURCE_LENGTH, &length);
        std::string source(length, '\0');
        glGetShaderSource(shaders[k], length, nullptr, &source[0]);
        (type == GL_VERTEX_SHADER ? vertexSums : fragmentSums) += source.find("colourMaterial") != std::string::npos;
    }
    EXPECT_EQ(vertexSums, 1) << "the sum in the vertex shader";
    EXPECT_EQ(fragmentSums, 0) << "not once a fragment";
    std::copy_n(starting, 4, diffuseMaterial);
    glDisable(GL_DEPTH_TEST);
    EXPECT_LESSON_SAYS("material_mouse", "The twin `core/material_mouse_core.cpp` draws the same sphere with OpenGL 3.3 core, which has "
                                         "no lighting, no materials and no colour material of its own");
    EXPECT_LESSON_SAYS("material_mouse", "The material and the light are the program's own numbers now, the same as the `glMaterialfv` "
                                         "and `glLightfv` calls gave, handed to the shader as uniforms at every drawing. `eyePosition` "
                                         "does what `glLightfv` did with the position: it multiplies it by the modelview matrix of the "
                                         "moment, here the identity.");
    EXPECT_LESSON_SAYS("material_mouse", "Colour material is a switch of the shader, and the current colour a uniform that starts white, "
                                         "so the twin needs no black, empty `glBegin`/`glEnd` and white: the sphere is white from the "
                                         "first drawing on every GL. Each press copies the stepped numbers into the twin's current "
                                         "colour, where the original called `glColor4fv`; the next drawing hands it to the shader.");
    EXPECT_LESSON_SAYS("material_mouse", "These are the last lines of the lighting sum of \"The maths\", written in the vertex shader that "
                                         "every lit twin shares: the emission and global ambient term, the light's ambient, n.l times "
                                         "the diffuse and the highlight, clamped as GL clamps them.");
    EXPECT_LESSON_SAYS("material_mouse", "It runs once a vertex, as the fixed pipeline's lighting did, and GL mixes the vertices' colours "
                                         "across each triangle, so the highlight keeps its star shape;");
    EXPECT_LESSON_SAYS("material_mouse", "The two are the same picture: 0 of the 500 x 500 pixels differ, since the twin lights the same "
                                         "vertices of the same sphere by the same equation, each product and sum in the same order as "
                                         "GL's own lighting.");
}

// ---- smooth_lines

// The twin's lines in a 200 x 200 viewport: plain, each column of the green line 3 pixels of
// full green (the band measured up and down); smoothed, every pixel of the green line away from
// the blue one is the fragment shader's coverage sum times green, blended with the black; after
// r the picture is within a level of the original's (the gallery's turned picture), not the same.
TEST(SmoothLinesTwinRules, TheQuadTheCoverageSumAndTheBlend)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace smooth_lines_core_src;
    using smooth_lines_core_src::init;   // not scene_core.h's, nor its matrix stacks
    using smooth_lines_core_src::projection;
    using smooth_lines_core_src::modelview;
    init();
    reshape(200, 200);
    auto picture = [] {
        std::vector<Rgb8> px;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++)
                px.push_back(pixelAt(x, y, 200));
        return px;
    };
    antialias = false;
    rotAngle = 0;
    display();
    const std::vector<Rgb8> plain = picture();
    for (int x = 60; x < 90; x++) {   // the upper-left arm, green alone
        int full = 0, partial = 0;
        for (int y = 0; y < 200; y++) {
            const Rgb8 p = plain[200 * y + x];
            full += p == (Rgb8{0, 255, 0});
            partial += p.g > 0 && p.g < 255;
        }
        EXPECT_EQ(full, 3) << "column " << x;
        EXPECT_EQ(partial, 0) << "column " << x << ": every pixel of the band fully covered";
    }
    antialias = true;
    display();
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_TRUE(glIsEnabled(GL_BLEND) && src == GL_SRC_ALPHA && dst == GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<Rgb8> smooth = picture();
    int compared = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++) {
            // The pixel's centre in window coordinates, GL's rows from the bottom.
            const double px = x + 0.5, py = 199 - y + 0.5;
            const double ux = 1 / std::sqrt(2.0), uy = -1 / std::sqrt(2.0);   // from (50, 150) to (150, 50)
            const double rx = px - 50, ry = py - 150, length = 100 * std::sqrt(2.0);
            const double across = std::fabs(-uy * rx + ux * ry), along = ux * rx + uy * ry;
            const double past = std::max(-along, along - length);
            const double blueAcross = std::fabs(px - py) / std::sqrt(2.0);   // from (150, 150) to (50, 50)
            if (blueAcross < 4 || across > 3)
                continue;
            const double coverage = std::clamp(1.5 + 0.5 - across, 0.0, 1.0) * std::clamp(0.5 - past, 0.0, 1.0);
            EXPECT_NEAR(smooth[200 * y + x].g, 255 * coverage, 1.0) << "pixel " << x << ", " << y;
            compared++;
        }
    EXPECT_GT(compared, 500);
    rotAngle = 20;
    display();
    const std::vector<Rgb8> turned = picture();
    rotAngle = 0;
    glDisable(GL_BLEND);
    demo::Image original;
    ASSERT_TRUE(original.load(demo::sourceDir() + "/docs/gallery/smooth_lines-turned.png"));
    int differ = 0, most = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 200; x++) {
            const demo::Rgb o = original.at(x, y);
            const Rgb8 t = turned[200 * y + x];
            const int d = std::max({std::abs(o.r - t.r), std::abs(o.g - t.g), std::abs(o.b - t.b)});
            differ += d > 0;
            most = std::max(most, d);
        }
    EXPECT_GT(differ, 0) << "the twin's sum is not the GL's";
    EXPECT_LE(most, 1) << "a level apart at most";
    EXPECT_LESSON_SAYS("smooth_lines", "Plain, after `a`, the quad is instead the band GL fills for a wide line: the width measured up "
                                       "and down for a line more across than up, every pixel in it fully covered.");
    EXPECT_LESSON_SAYS("smooth_lines", "The [coverage](glossary.md#coverage), which the original leaves to GL with `GL_LINE_SMOOTH`, is "
                                       "the fragment shader's own sum: each fragment measures its distance from the line's centre, "
                                       "across and beyond the ends, and its coverage falls from full inside the line to none over the "
                                       "pixel around the edge.");
    EXPECT_LESSON_SAYS("smooth_lines", "It goes out as the fragment's alpha, and the same `glBlendFunc(GL_SRC_ALPHA, "
                                       "GL_ONE_MINUS_SRC_ALPHA)` as here turns it into a mixture with what lies under it.");
    EXPECT_LESSON_SAYS("smooth_lines", "After `r`, and in windows of other shapes, a pixel here and there may be a level apart: the "
                                       "smoothed lines' coverage is the twin's sum, not the GL's.");
}

// ---- jitter_ortho

// The twin's stand-ins: its modelview stack keeps each pass's translation apart with push and
// pop, and adds them up without; accumReturn adds the passes' layers at their weights in floats
// beyond 8 bits a channel and draws the sum times the weight over the window, clamped. The
// twin's picture is the gallery's start picture, the original's with its sums in memory.
TEST(JitterOrthoTwinRules, TheStackTheSumsAndTheReturn)
{
    SKIP_OFF_THE_MEASURED_GL();
    MatrixStack stack;
    stack.push();
    stack.translate(0.25f, 0, 0);
    stack.pop();
    EXPECT_EQ(stack.top().m[12], 0.0f) << "popped: the translation gone";
    stack.translate(0.25f, 0, 0);
    stack.translate(0.5f, 0, 0);
    EXPECT_EQ(stack.top().m[12], 0.75f) << "without the pop the translations add up";
    using namespace jitter_ortho_core_src;
    init();
    accumInit(JITTER_PASSES);
    reshape(250, 250);
    // Two passes of grey 0.6 at weight 1: a sum of 1.2, more than a channel holds.
    accumClear();
    for (int k = 0; k < 2; k++) {
        glClearColor(0.6f, 0.6f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accumAdd(1.0f);
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    accumReturn(0.5f);
    EXPECT_EQ(pixelAt(125, 125, 250), (Rgb8{153, 153, 153})) << "the sum kept beyond 1: 1.2 * 0.5 = 0.6";
    glClear(GL_COLOR_BUFFER_BIT);
    accumReturn(1.0f);
    EXPECT_EQ(pixelAt(125, 125, 250), (Rgb8{255, 255, 255})) << "1.2, clamped by the window's channels";
    display();
    const size_t depth = modelview.stack.size();
    EXPECT_EQ(depth, 1u) << "every push popped";
    demo::Image start;
    ASSERT_TRUE(start.load(demo::sourceDir() + "/docs/gallery/jitter_ortho-start.png"));
    int differ = 0;
    for (int y = 0; y < 250; y++)
        for (int x = 0; x < 250; x++) {
            const demo::Rgb o = start.at(x, y);
            const Rgb8 t = pixelAt(x, y, 250);
            differ += !(o.r == t.r && o.g == t.g && o.b == t.b);
        }
    EXPECT_EQ(differ, 0) << "the original's picture with its sums in memory";
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    EXPECT_LESSON_SAYS("jitter_ortho", "The core profile has no matrix stacks and no accumulation buffer; the twin keeps its own "
                                       "modelview stack, and the passes are the original's, step for step (its `accum(...)`, the "
                                       "project's wrapper of `glAccum`, becomes the twin's `accumAdd` and `accumReturn`):");
    EXPECT_LESSON_SAYS("jitter_ortho", "`modelview` is a list of matrices that `push` and `pop` lengthen and shorten, its top "
                                       "multiplied in single precision as `glTranslatef` multiplies it; `displayObjects` hands the top "
                                       "to the shaders for each solid.");
    EXPECT_LESSON_SAYS("jitter_ortho", "Each pixel of the window takes the layers' pixels at the same place, each times its pass's "
                                       "weight, added in floats, with more than 8 bits a channel, one layer after another as the sums "
                                       "in memory add the passes, times the weight of the return; the window's channels clamp it: what "
                                       "`glAccum(GL_RETURN, ...)` does after the passes' `glAccum(GL_ACCUM, ...)`.");
    EXPECT_LESSON_SAYS("jitter_ortho", "The twin translates the scene by the same single-precision matrices and adds the same passes in "
                                       "floats, as the sums in memory add them; the original here keeps its sums in memory, as "
                                       "`./demos run jitter_ortho --accum memory` does and as every gallery picture but "
                                       "`jitter_ortho-buffer.png` does, and Mesa's real accumulation buffer differs from the twin as it "
                                       "differs from those sums ([In one driver](#in-one-driver)).");
}

// ---- jitter_persp

// The twin's accPerspective shifts its own projection so that the axis moves by the pass's
// table entry in pixels; each pass is drawn into a layer of its own of an 8-bit texture array
// behind a framebuffer object, every pass through the same depth buffer, and the return adds the
// layers up at their weights in floats. (The twin's picture against the original's is
// lesson_twin_test's.)
TEST(JitterPerspTwinRules, TheShiftedFrustumTheLayersAndTheirSum)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace jitter_persp_core_src;
    init();
    accumInit(JITTER_PASSES);
    reshape(250, 250);
    for (int j = 0; j < JITTER_PASSES; j++) {
        accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
        const GLfloat axis[4] = {0, 0, -1, 1};
        GLfloat clip[4];
        transformPoint(projection.top(), axis, clip);
        EXPECT_NEAR(125 + 125 * clip[0] / clip[3], 125 + j8[j][0], 1e-4) << "pass " << j << " across";
        EXPECT_NEAR(125 + 125 * clip[1] / clip[3], 125 + j8[j][1], 1e-4) << "pass " << j << " up";
    }
    // Where each pass is drawn: the colour attachment's texture, layer and format, and the depth
    // attachment, of the framebuffer the drawing goes into.
    struct Target {
        GLint framebuffer = 0, texture = 0, layer = -1, format = 0, layers = 0, depthType = 0, depth = 0;
    };
    auto target = []() {
        Target t;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &t.framebuffer);
        if (!t.framebuffer)
            return t;
        GLint type = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_TEXTURE) {
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &t.texture);
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER, &t.layer);
            glBindTexture(GL_TEXTURE_2D_ARRAY, (GLuint)t.texture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.format);
            glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &t.layers);
            glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        }
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &t.depthType);
        if (t.depthType != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &t.depth);
        return t;
    };
    accumClear();
    const Target first = target();
    ASSERT_NE(first.framebuffer, 0) << "after accumClear the drawing goes into a framebuffer object, not the window";
    EXPECT_EQ(first.layer, 0) << "into the first layer";
    EXPECT_EQ(first.format, GL_RGBA8) << "8 bits a channel, as the window has";
    EXPECT_EQ(first.layers, JITTER_PASSES) << "a layer a pass";
    EXPECT_EQ(first.depthType, GL_RENDERBUFFER) << "a depth buffer of its own";
    for (int k = 1; k < JITTER_PASSES; k++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        accumAdd(1.0f / JITTER_PASSES);
        const Target next = target();
        EXPECT_EQ(next.framebuffer, first.framebuffer) << "after pass " << k - 1;
        EXPECT_EQ(next.texture, first.texture) << "after pass " << k - 1;
        EXPECT_EQ(next.layer, k) << "each accumAdd sends the drawing into the next layer";
        EXPECT_EQ(next.depth, first.depth) << "the passes share one depth buffer";
    }
    // Two passes of grey 0.6 at weight 1: a sum of 1.2, more than a layer's channel holds.
    accumClear();
    for (int k = 0; k < 2; k++) {
        glClearColor(0.6f, 0.6f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accumAdd(1.0f);
    }
    glClearColor(0, 0, 0, 0);
    accumReturn(0.5f);
    EXPECT_EQ(target().framebuffer, 0) << "the return draws into the window";
    EXPECT_EQ(pixelAt(125, 125, 250), (Rgb8{153, 153, 153})) << "the layers added in floats: 1.2 * 0.5 = 0.6";
    glClear(GL_COLOR_BUFFER_BIT);
    accumReturn(1.0f);
    EXPECT_EQ(pixelAt(125, 125, 250), (Rgb8{255, 255, 255})) << "1.2, clamped by the window's channels";
    display();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    EXPECT_LESSON_SAYS("jitter_persp", "The core profile has no accumulation buffer, `glFrustum` or `glTranslatef`, so the twin keeps "
                                       "its own projection and modelview matrices (`accFrustum` builds the shifted frustum in them, in "
                                       "single precision as GL does) and draws each pass into a layer of a texture array of its own, "
                                       "which it adds up at the end; the loop of the redraw is the original's:");
    EXPECT_LESSON_SAYS("jitter_persp", "`accumAdd` and `accumReturn` stand for the original's `accum(GL_ACCUM, ...)` and "
                                       "`accum(GL_RETURN, ...)`, the project's wrapper of `glAccum`; they live in "
                                       "[core/accum_core.cpp](../../core/accum_core.cpp), which the two jitter twins share:");
    EXPECT_LESSON_SAYS("jitter_persp", "Each pass is drawn straight into a layer of its own of a texture array, a stack of images of "
                                       "the window's size with 8 bits a channel as the window has, attached to a framebuffer object so "
                                       "that GL draws into it instead of the window; the passes share one "
                                       "[depth buffer](glossary.md#depth-test), which each pass's `glClear` clears.");
    EXPECT_LESSON_SAYS("jitter_persp", "`accumClear` sends the drawing into the first layer, and each `accumAdd` notes the weight of "
                                       "the pass just drawn and sends the drawing into the next layer (`drawInto` attaches it).");
    EXPECT_LESSON_SAYS("jitter_persp", "The return is one draw over the window, whose shader adds up the layers, each times its "
                                       "weight, in floats, with more than 8 bits a channel, and in the order the passes came, as the "
                                       "sums in memory add them");
    EXPECT_LESSON_SAYS("jitter_persp", "the window's channels clamp the result as the original's return does.");
}

// ---- overlap_pick

// The twin's selection stand-ins over its own drawRects, under its own single-precision
// projection stack: the records are the original GL's words (the depth words overlap_pick's
// lesson measures from the original) for presses at the centre, beside yellow and near the
// bottom; a record is written at the next name change after a hit; the pick matrix after the
// view volume finds nothing; a buffer of 5 words gives -1. Then a pick by colour: the rectangles
// drawn depth-tested in id colours into a framebuffer object, the pointer's pixel read back.
TEST(OverlapPickTwinRules, TheSelectionStandInsGiveGLsRecordsAndAColourPickGivesOne)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace overlap_pick_core_src;
    using overlap_pick_core_src::init;
    using overlap_pick_core_src::projection;
    using overlap_pick_core_src::modelview;
    init();
    glViewport(0, 0, 200, 200);
    reshape(200, 200);
    using Records = std::vector<std::vector<GLuint>>;
    auto pick = [](int x, int y, bool pickFirst = true, size_t size = 512) {
        GLuint buf[512];
        GLint viewport[4] = {0, 0, 200, 200};
        Selection select;
        selectBegin(select, buf, size);
        selectInitNames(select);
        selectPushName(select, 0);
        projection.push();
        projection.loadIdentity();
        if (!pickFirst)
            viewVolume();
        projection.pickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
        if (pickFirst)
            viewVolume();
        drawRects(&select);
        projection.pop();
        GLint hits = selectEnd(select);
        Records records;
        for (GLuint *p = buf; hits-- > 0; p += 3 + p[0])
            records.push_back(std::vector<GLuint>(p, p + 3 + p[0]));
        return records;
    };
    const GLuint yellow = 715827840u, cyan = 2147483648u, magenta = 3579139584u;
    EXPECT_EQ(pick(100, 100), (Records{{1, yellow, yellow, 1}, {1, cyan, cyan, 2}, {1, magenta, magenta, 3}}));
    EXPECT_EQ(pick(152, 100), (Records{{1, yellow, yellow, 1}, {1, cyan, cyan, 2}})) << "the box reaches yellow";
    EXPECT_EQ(pick(100, 185), (Records{{1, yellow, yellow, 1}})) << "the y flip";
    EXPECT_TRUE(pick(100, 100, false).empty()) << "the pick matrix after the view volume";
    // Overflow, and a record written at the next name change.
    {
        GLuint small[5];
        Selection select;
        selectBegin(select, small, 5);
        selectInitNames(select);
        selectPushName(select, 0);
        projection.push();
        projection.loadIdentity();
        viewVolume();
        drawRects(&select);
        projection.pop();
        EXPECT_EQ(selectEnd(select), -1) << "what glRenderMode gives for an overflow";
        GLuint buf[16];
        std::fill(std::begin(buf), std::end(buf), 0xffffffffu);
        selectBegin(select, buf, 16);
        selectInitNames(select);
        selectPushName(select, 0);
        const Matrix pm = multiply(projection.top(), modelview.top());
        selectLoadName(select, 1);
        selectPolygon(select, pm, rects[0], 4);
        EXPECT_EQ(buf[0], 0xffffffffu) << "nothing written yet";
        selectLoadName(select, 2);
        EXPECT_EQ((std::vector<GLuint>(buf, buf + 4)), (std::vector<GLuint>{1, yellow, yellow, 1})) << "the name change writes it";
        EXPECT_EQ(selectEnd(select), 1) << "the end: the number of records";
    }
    // A colour pick: each rectangle's id (1, 2, 3) in red, depth-tested, no blending.
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 200, 200);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 200, 200);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    const Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(rectsVao);
    for (int r = 0; r < 3; r++) {
        const GLfloat id[4] = {(r + 1) / 255.0f, 0, 0, 1};
        glUniform4fv(glGetUniformLocation(program, "colour"), 1, id);
        glDrawArrays(GL_TRIANGLE_FAN, 4 * r, 4);
    }
    glBindVertexArray(0);
    auto idAt = [](int x, int y) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        unsigned char p[4];
        glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (int)p[0];
    };
    const int centre = idAt(100, 100), cyansColumn = idAt(150, 100);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(centre, 1) << "yellow alone, the front-most";
    EXPECT_EQ(cyansColumn, 2) << "cyan alone";
    EXPECT_LESSON_SAYS("overlap_pick", "`selectLoadName` and `selectPolygon` (in [core/standins/selection.cpp](../../core/standins/selection.cpp)) do what "
                                       "`glLoadName` and the drawing do in selection mode: `selectPolygon` takes the corners through "
                                       "the same matrix as the drawing, clips the rectangle to the view volume and, if anything of it "
                                       "is left, keeps the least and the greatest depth of what is left; the next name change writes "
                                       "them into a hit record, as GL does.");
    EXPECT_LESSON_SAYS("overlap_pick", "The projection matrix is the twin's own stack, computed in single precision as the original's "
                                       "GL computes it, so the pick box, the y flip and the order of the pick matrix and `glOrtho` are "
                                       "those of [the maths](#the-maths) above. `selectEnd` stands for `glRenderMode(GL_RENDER)`: it "
                                       "writes the last record and returns what `glRenderMode` would, the number of records or the "
                                       "overflow's answer.");
    EXPECT_LESSON_SAYS("overlap_pick", "The usual replacement for selection mode in shader-based GL is not the twin's CPU pass: it draws "
                                       "the scene once more into an off-screen framebuffer, each object in a colour that stands for its "
                                       "id, depth-tested and with no [blending](glossary.md#blending), then reads back the one pixel "
                                       "under the pointer (`glReadPixels(x, viewport[3] - 1 - y, 1, 1, ...)`: the pointer's own pixel, "
                                       "the y flip as before) and turns its colour back into an id.");
}

// ---- board_pick

// The twin's squares in one buffer object, each one draw in its colour; its selection stand-ins
// give GL's records for a pick in the centre and on a corner; and a pick by colour: the board
// drawn into a framebuffer object in id colours, the pointer's pixel read back.
TEST(BoardPickTwinRules, TheSquaresTheSelectionStandInsAndAColourPick)
{
    SKIP_OFF_THE_MEASURED_GL();
    using namespace board_pick_core_src;
    using board_pick_core_src::init;
    using board_pick_core_src::projection;
    using board_pick_core_src::modelview;
    init();
    glBindVertexArray(squaresVao);
    GLint buffer = 0, size = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    EXPECT_EQ(size, (GLint)sizeof corners) << "the nine squares' four corners each, in one buffer object";
    reshape(100, 100);
    display();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const Rgb8 p = pixelAt(i * 100 / 3 + 16, 99 - (j * 100 / 3 + 16), 100);
            EXPECT_NEAR(p.r, 255 * i / 3.0, 1) << "square " << i << ", " << j;
            EXPECT_NEAR(p.g, 255 * j / 3.0, 1) << "square " << i << ", " << j;
        }
    // Selection as pickSquares makes it, at (50, 50) and on the corner (33, 67).
    auto pick = [](int x, int y) {
        GLuint buf[512];
        GLint viewport[4] = {0, 0, 100, 100};
        Selection select;
        selectBegin(select, buf, 512);
        selectInitNames(select);
        selectPushName(select, 0);
        projection.push();
        projection.loadIdentity();
        projection.pickMatrix((GLdouble)x, (GLdouble)(viewport[3] - y), 5.0, 5.0, viewport);
        viewVolume();
        drawSquares(&select);
        projection.pop();
        GLint hits = selectEnd(select);
        std::vector<std::vector<GLuint>> records;
        for (GLuint *p = buf; hits-- > 0; p += 3 + p[0])
            records.push_back(std::vector<GLuint>(p, p + 3 + p[0]));
        return records;
    };
    const GLuint half = 2147483648u;
    EXPECT_EQ(pick(50, 50), (std::vector<std::vector<GLuint>>{{2, half, half, 1, 1}}));
    EXPECT_EQ(pick(33, 67), (std::vector<std::vector<GLuint>>{
                                {2, half, half, 0, 0}, {2, half, half, 0, 1}, {2, half, half, 1, 0}, {2, half, half, 1, 1}}))
        << "a corner: four records, as GL gives them";
    // The colour pick: each square in its id colour into a framebuffer object, one pixel read.
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 100, 100);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    const Matrix pm = multiply(projection.top(), modelview.top());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionModelview"), 1, GL_FALSE, pm.m);
    glBindVertexArray(squaresVao);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const GLfloat id[4] = {i / 255.0f, j / 255.0f, 0, 1};
            glUniform4fv(glGetUniformLocation(program, "colour"), 1, id);
            glDrawArrays(GL_TRIANGLE_FAN, 4 * (3 * i + j), 4);
        }
    glBindVertexArray(0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int x = 20, y = 15;   // the pointer, from the top left: column 0, row 2
    unsigned char p[4];
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(p[0], 0) << "column 0";
    EXPECT_EQ(p[1], 2) << "row 2";
    EXPECT_LESSON_SAYS("board_pick", "`glRecti` is gone: each square's four corners lie in one buffer object, and a square is one draw "
                                     "of them, its colour handed to the shader run for each of its [fragments](glossary.md#fragment).");
    EXPECT_LESSON_SAYS("board_pick", "In a pick, `selectLoadName`, `selectPushName` and `selectPopName` (in "
                                     "[core/standins/selection.cpp](../../core/standins/selection.cpp)) keep the name stack as a list of names, the column at the "
                                     "bottom and the row on top, and write a record with both names at each change after a hit, as GL "
                                     "does;");
    EXPECT_LESSON_SAYS("board_pick", "A shader-based program can pick another way: draw the board once more into an off-screen "
                                     "framebuffer, each square in a colour that is its id (here the column in red and the row in green, "
                                     "exact values with no [blending](glossary.md#blending) or smoothing to mix them), read back the "
                                     "pixel under the pointer (`glReadPixels(x, viewport[3] - 1 - y, 1, 1, ...)`, the pointer's own "
                                     "pixel) and turn the colour back into the column and the row.");
}

} // namespace
