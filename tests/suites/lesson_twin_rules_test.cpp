// What the lessons' core-profile sections say of the twins' code (docs/lessons, "In
// core-profile GL"): what a stand-in for the fixed pipeline keeps and in what order, each shown
// by the twin's own functions (core/NAME_core.cpp, on core/twin.cpp) run in a 3.3 core context
// of this process, and the phrase then found in its page. One banner a lesson.
#include "twin.h"   // first: libepoxy's GL header before any other

#include "display.h"
#include "lessons.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The twins' sources, each in a namespace of its own, main renamed out of the way.
#define main program_main
namespace list_row_core_src {
#include "../../core/list_row_core.cpp"
}
#undef main

namespace {

// A 3.3 core context in a window of this process, made as the twins make theirs; every probe
// draws into its back buffer.
void ensureCoreWindow(int w, int h)
{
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

struct Rgb8 {
    int r, g, b;
    bool operator==(const Rgb8 &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Pixel (x, y) of the back buffer, (0, 0) the top-left, in a window `height` tall.
Rgb8 pixelAt(int x, int y, int height)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb8{p[0], p[1], p[2]};
}

// ---- list_row

// The context the twin asks for is a core one, of 3.3, where a display list cannot be made.
TEST(ListRowTwinRules, TheCoreContextHasNoDisplayLists)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureCoreWindow(650, 50);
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
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureCoreWindow(650, 50);
    using namespace list_row_core_src;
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

    EXPECT_LESSON_SAYS("list_row", "The triangle's corners go once, in `init`, into a buffer object that a vertex array object "
                                   "describes: that part of the list, the numbers kept on the GL's side to be drawn again, is "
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

} // namespace
