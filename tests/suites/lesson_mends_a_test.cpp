// Sentences of the picking, jitter and list_row lessons and of the glossary, each shown by a run:
// a probe of this GL in the test process (the name stack of board_pick's drawing without its
// pops, where the depth words of hit records lie, which faces culling drops), the programs' own
// pictures (the accumulation buffer's against the sums in memory, the last frame of the
// passes-alone animation against the returned picture) and what `./demos run list_row` saves.
// Each sentence is then found in its page (EXPECT_LESSON_SAYS), which ties it for the number and
// rule checks: change the page or what GL does and a case here fails.
#include <GL/glu.h>
#include <GL/glut.h>
#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "scene.h"

// board_pick's drawing as the program has it, and again without its pops: each square's row
// pushed and left there.
namespace board {
#include "../../selection/board_pick.cpp"
}
namespace board_unpopped {
#define glPopName() ((void)0)
#include "../../selection/board_pick.cpp"
#undef glPopName
}

#include "capabilities.h"
#include "checks.h"
#include "context.h"
#include "gallery.h"
#include "lessons.h"

namespace {

using demo::Image;
using demo::Rgb;

constexpr int kSize = 250;   // the probe window, single-buffered

void ensureWindow() { demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_DEPTH, kSize, kSize); }

// Why the rules' figures cannot be read on this GL; empty on llvmpipe of Mesa 22.3.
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

// The hit records of one pick of board_pick's 100 x 100 board with a 5 x 5 box at window point
// (x, y) (from the bottom left), drawn by `draw` as the program enters selection; each record
// its words. depthInside, where given, gets the name stack's depth at the end of the drawing.
std::vector<std::vector<GLuint>> boardPick(double x, double y, void (*draw)(GLenum), GLint *depthInside = nullptr)
{
    GLuint buffer[512];
    glSelectBuffer(512, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, 100, 100};
    gluPickMatrix(x, y, 5.0, 5.0, viewport);
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    draw(GL_SELECT);
    if (depthInside)
        glGetIntegerv(GL_NAME_STACK_DEPTH, depthInside);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    GLint hits = glRenderMode(GL_RENDER);
    std::vector<std::vector<GLuint>> records;
    for (GLuint *p = buffer; hits-- > 0; p += 3 + p[0])
        records.push_back(std::vector<GLuint>(p, p + 3 + p[0]));
    return records;
}

// ---- board_pick ---------------------------------------------------------------------------

// Without the pops, each glLoadName replaces the top entry, which is the last row pushed for the
// column before: the stack ends at ten entries, and the top-right square's record, closed when
// selection ends, names them all.
TEST(BoardPickMends, WithoutThePopsEachColumnsNameReplacesTheRowBefore)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLint depth = 0;
    // GLUT's (83, 16) in the 100-pixel window: the top square of the last column.
    std::vector<std::vector<GLuint>> records = boardPick(83, 100 - 16, board_unpopped::drawSquares, &depth);
    EXPECT_EQ(depth, 10);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<GLuint> &r = records[0];
    ASSERT_EQ(r[0], 10u) << "the number of names";
    const std::vector<GLuint> names(r.begin() + 3, r.end());
    EXPECT_EQ(names, (std::vector<GLuint>{0, 0, 1, 1, 0, 1, 2, 0, 1, 2}));
    std::string joined;
    for (GLuint n : names)
        joined += (joined.empty() ? "" : " ") + std::to_string(n);
    EXPECT_LESSON_SAYS("board_pick", "Each `glLoadName` replaces the top entry, the last row of the column before, so a press on the "
                                     "square drawn last (column 2, row 2) gives a record that names " + joined +
                                         ": each column's name and the rows pushed above it.");
    // With the pops, the same press names the square alone.
    records = boardPick(83, 100 - 16, board::drawSquares);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (std::vector<GLuint>{2, 2147483648u, 2147483648u, 2, 2}));
}

// A 5 x 5 box at every pointer position of the 100-pixel board: one, two or four records, never
// three, since its sides run along the pixel rows and columns and it is narrower than a square.
TEST(BoardPickMends, ABoxNarrowerThanASquareNeverTouchesThreeSquares)
{
    SKIP_OFF_THE_MEASURED_GL();
    std::set<size_t> counts;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            counts.insert(boardPick(x, y, board::drawSquares).size());
    EXPECT_EQ(counts, (std::set<size_t>{1, 2, 4}));
    const double square = 100.0 / 3.0, box = 5.0;
    EXPECT_LT(box, square);
    EXPECT_LESSON_SAYS("board_pick", "A box whose sides run along the pixel rows and columns, and which is narrower than a square (" +
                                         demo::fixed(box, 0) + " pixels against about " + demo::fixed(square, 0) +
                                         "), cannot touch three squares without touching the fourth");
}

// ---- Depth words: (-z - near) / (far - near) -----------------------------------------------

// The depth word of a flat triangle at eye z under the current projection, in selection mode.
GLuint depthWordAt(float z)
{
    GLuint buffer[16] = {0};
    glSelectBuffer(16, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    glBegin(GL_TRIANGLES);
    glVertex3f(1, 1, z);
    glVertex3f(2, 1, z);
    glVertex3f(1, 2, z);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 1) << "z " << z;
    EXPECT_EQ(buffer[1], buffer[2]) << "a flat triangle, z " << z;
    return buffer[1];
}

void loadProjection(void (*view)())
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The window depth is the distance from the near plane over the distance from near to far,
// -z being how far a point lies in front of the eye: the words of both picking programs' views
// at the programs' depths and between them; on the far plane itself the word wraps to 0.
TEST(DepthWordMends, AWindowDepthIsTheDistanceFromTheNearPlaneOverTheSpan)
{
    SKIP_OFF_THE_MEASURED_GL();
    glViewport(0, 0, kSize, kSize);
    struct View {
        const char *page;
        void (*load)();
        double near, far;
        std::vector<float> zs;
    } views[] = {
        {"overlap_pick", [] { glOrtho(0, 8, 0, 8, -0.5, 2.5); }, -0.5, 2.5, {0.0f, -1.0f, -2.0f, 0.25f}},
        {"board_pick", [] { gluOrtho2D(0.0, 3.0, 0.0, 3.0); }, -1.0, 1.0, {0.0f, 0.5f, -0.5f}},
    };
    for (const View &v : views) {
        loadProjection(v.load);
        for (float z : v.zs) {
            const double depth = (-z - v.near) / (v.far - v.near);
            EXPECT_NEAR(depthWordAt(z) / 4294967295.0, depth, 1e-6) << v.page << ", z " << z;
        }
    }
    loadProjection(views[0].load);
    EXPECT_EQ(depthWordAt(-1.0f), 2147483648u) << "cyan, at z = -1: depth 1/2";
    EXPECT_EQ((1 - (-0.5)) / (2.5 - (-0.5)), 0.5);
    EXPECT_LESSON_SAYS("overlap_pick", "The first 0 of that fraction is -z, yellow's distance in front of the eye: under glOrtho, with "
                                       "the default depth range, a window depth is "
                                       "(-z - near) / (far - near), the distance from the near plane over the distance from near to "
                                       "far, so cyan, at z = -1, lies at (1 - (-0.5)) / (2.5 - (-0.5)) = 1/2.");
    EXPECT_LESSON_SAYS("board_pick", "The first 0 of that fraction is -z, how far the squares lie in front of the eye, which looks down "
                                     "-z: under gluOrtho2D, as under glOrtho, with the default depth range, a window depth is (-z - near) / (far - near), the distance from the near plane over the "
                                     "distance from near to far.");
    // The near plane gives 0, the far one is approached from below and, reached, written as 0.
    EXPECT_EQ(depthWordAt(0.5f), 0u) << "on the near plane";
    EXPECT_GT(depthWordAt(-2.497f), 4290000000u) << "0.999 of the way to the far plane";
    EXPECT_EQ(depthWordAt(-2.5f), 0u) << "on the far plane";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_LESSON_SAYS("overlap_pick", "In a hit record GL writes each depth as an unsigned 32-bit word (a depth word), from 0 at the "
                                       "near plane rising towards 4294967295 at the far one; Mesa 22.3 writes a depth on the far "
                                       "plane itself as 0 (see [depth word](glossary.md#depth-word)).");
}

// ---- Culling: the faces glCullFace names ---------------------------------------------------

// A white triangle wound one way or the other on screen, culled as `cull` sets up: whether it
// shows at the window's centre.
bool triangleShows(bool clockwise, void (*cull)())
{
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    cull();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(clockwise ? 0.0f : 0.5f, clockwise ? 0.5f : -0.5f);
    glVertex2f(clockwise ? 0.5f : 0.0f, clockwise ? -0.5f : 0.5f);
    glEnd();
    glFinish();
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    unsigned char p[3] = {0, 0, 0};
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

TEST(GlossaryMends, CullingDropsTheFacesGlCullFaceNames)
{
    SKIP_OFF_THE_MEASURED_GL();
    struct {
        const char *what;
        void (*cull)();
        bool clockwiseShows, counterClockwiseShows;
    } cases[] = {
        {"the defaults", [] {}, false, true},
        {"glCullFace(GL_FRONT)", [] { glCullFace(GL_FRONT); }, true, false},
        {"glFrontFace(GL_CW)", [] { glFrontFace(GL_CW); }, true, false},
        {"glFrontFace(GL_CW) and glCullFace(GL_FRONT)", [] { glFrontFace(GL_CW); glCullFace(GL_FRONT); }, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(triangleShows(true, c.cull), c.clockwiseShows) << c.what << ": the clockwise triangle";
        EXPECT_EQ(triangleShows(false, c.cull), c.counterClockwiseShows) << c.what << ": the counter-clockwise triangle";
    }
    EXPECT_LESSON_SAYS("glossary", "Dropping, before they are drawn, the faces that `glCullFace` names, while `GL_CULL_FACE` is on:");
    EXPECT_LESSON_SAYS("glossary", "`glCullFace(GL_FRONT)` drops the front faces instead, and `glFrontFace(GL_CW)` makes the "
                                   "clockwise side the front.");
}

// ---- jitter_persp and jitter_ortho ---------------------------------------------------------

// Of the eight offsets only entry 0 lies farther than half a pixel from the centre.
TEST(JitterMends, OnlyEntryZeroLiesFartherThanHalfAPixel)
{
    std::vector<int> far;
    for (int j = 0; j < JITTER_PASSES; j++)
        if (std::hypot(j8[j][0], j8[j][1]) > 0.5)
            far.push_back(j);
    EXPECT_EQ(far, std::vector<int>{0});
    EXPECT_LESSON_SAYS("jitter_persp", "As distances one lies farther than half a pixel: entry " + std::to_string(far.at(0)) + " is");
}

// The program's picture with the sums in memory and with the GL's accumulation buffer, from
// fresh runs; each the gallery's committed picture.
struct TwoReturns {
    Image memory, buffer;
};

TwoReturns twoReturns(const std::string &name)
{
    std::string problem;
    const demo::Program &p = demo::program(name);
    TwoReturns r;
    r.memory = demo::firstPicture(p, demo::Options{.env = {"DEMO_ACCUM=memory"}}, &problem);
    r.buffer = demo::firstPicture(p, demo::Options{}, &problem);
    EXPECT_EQ(problem, "");
    return r;
}

// Where the buffer's picture is darker than the sums in memory: the pixels of the part
// (x, y, w, h) darker in some channel, and by how many levels at most.
struct Darker {
    int pixels = 0, most = 0;
};

Darker darkerIn(const Image &buffer, const Image &memory, int x0, int y0, int w, int h)
{
    Darker d;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            Rgb b = buffer.at(x, y), m = memory.at(x, y);
            int by = std::max({m.r - b.r, m.g - b.g, m.b - b.b});
            d.pixels += by > 0;
            d.most = std::max(d.most, by);
        }
    return d;
}

// jitter_persp's two returns on Mesa 22.3: in the diagram's crop of the sphere's edge the
// buffer's picture is nowhere darker; over the whole picture a few pixels are, by one level.
TEST(JitterMends, TheBuffersPictureIsDarkerNowhereInTheCropAndByALevelElsewhere)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW("jitter_persp");
    if (std::string why = notTheMeasuredGL(); !why.empty())   // where the program's window has the buffer
        GTEST_SKIP() << "the buffer's figures are those of llvmpipe of Mesa 22.3's accumulation buffer: " << why;
    TwoReturns r = twoReturns("jitter_persp");
    ASSERT_FALSE(r.memory.empty() || r.buffer.empty());
    // The pictures the lesson and its diagram show.
    Image start, buffer;
    const std::string gallery = demo::sourceDir() + "/docs/gallery/jitter_persp";
    ASSERT_TRUE(start.load(gallery + "-start.png"));
    ASSERT_TRUE(buffer.load(gallery + "-buffer.png"));
    EXPECT_EQ(r.memory.diff(start, 0), 0);
    EXPECT_EQ(r.buffer.diff(buffer, 0), 0);
    const int cropX = 199, cropY = 37, crop = 24;   // the diagram jitter_persp-buffer.svg's
    Darker inCrop = darkerIn(r.buffer, r.memory, cropX, cropY, crop, crop);
    Darker whole = darkerIn(r.buffer, r.memory, 0, 0, r.buffer.width, r.buffer.height);
    EXPECT_EQ(inCrop.pixels, 0);
    EXPECT_GT(whole.pixels, 0);
    EXPECT_EQ(whole.most, 1);
    EXPECT_LESSON_SAYS("jitter_persp", "in this crop the buffer's picture is nowhere darker than the sums in memory (over the whole "
                                       "picture, " + std::to_string(whole.pixels) + " pixels are darker by a "
                                       "[level](glossary.md#level) in some channel, and none by more)");
}

// The last frame of the passes-alone animation is the running sum of the eight passes, as the
// sums in memory hold it: a level off the picture the program returns in some pixels.
TEST(JitterMends, ThePassesAloneEndOnTheRunningSumNotTheReturnedPicture)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    for (const std::string name : {"jitter_persp", "jitter_ortho"}) {
        SCOPED_TRACE(name);
        SKIP_WHERE_THE_GL_CANNOT_SHOW(name);
        const demo::Program &p = demo::program(name);
        const demo::Animation *alone = nullptr;
        for (const demo::Animation &a : p.animations)
            if (a.kind == demo::Frames::Alone)
                alone = &a;
        ASSERT_NE(alone, nullptr);
        std::string problem;
        std::vector<Image> frames = demo::animationFrames(p, *alone, &problem);
        demo::Passes passes = demo::accumulationPasses(p, &problem);
        Image returned = demo::firstPicture(p, demo::Options{.env = {"DEMO_ACCUM=memory"}}, &problem);
        EXPECT_EQ(problem, "");
        ASSERT_EQ(frames.size(), (size_t)JITTER_PASSES + 1);
        ASSERT_EQ(passes.sums.size(), (size_t)JITTER_PASSES);
        EXPECT_EQ(frames.back().diff(passes.sums.back(), 0), 0) << "the last frame is the running sum of all eight";
        int off = frames.back().diff(returned, 0);
        EXPECT_GT(off, 0);
        EXPECT_EQ(frames.back().diff(returned, 1), 0) << "a level off at most";
        EXPECT_LESSON_SAYS(name, "The animation's last frame is instead the running sum of all eight, as the sums in memory "
                                 "hold it: a level off the returned picture in " + std::to_string(off) + " pixels");
    }
}

// Every experiment command of an accumulating program's page asks for the sums in memory, as
// the pictures the page shows were made: on a GL with an accumulation buffer the command
// without it gives another picture.
TEST(JitterMends, EveryExperimentCommandOfTheJitterPagesKeepsTheSumsInMemory)
{
    for (const demo::Program &p : demo::programs()) {
        if (!p.readsBack)
            continue;
        const std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + p.name + ".md");
        const std::regex tryRe("\\./demos try " + p.name + " ([a-z0-9-]+)( --accum memory)?");
        int commands = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), tryRe), end; it != end; ++it, commands++)
            EXPECT_TRUE((*it)[2].matched) << p.name << ".md: \"" << (*it)[0] << "\" without --accum memory";
        EXPECT_GE(commands, (int)p.experiments.size()) << p.name;
    }
}

// ---- list_row: ./demos run list_row saves the first picture --------------------------------

// Without actions, what ./demos run list_row saves is the picture after its own reshape to
// 649 x 50, repeated until the row is there: the first picture.
TEST(ListRowMends, RunWithoutActionsReshapesToTheFirstPicture)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW("list_row");
    const demo::Program &p = demo::program("list_row");
    ASSERT_FALSE(p.pictures.empty());
    const std::string first = p.pictures.front().actions;
    EXPECT_EQ(first.rfind("reshape ", 0), 0u) << first;
    EXPECT_NE(first.find("; until "), std::string::npos) << first;
    demo::Options o;
    o.executable = demo::programPath("demo_shot");
    o.argv0 = "demo_shot";
    const std::string out = "list_row-run-" + std::to_string(getpid()) + ".png";
    o.args = {"list_row", out};
    demo::App shot("demo_shot", demo::onThisGL(o));
    EXPECT_EQ(shot.waitExit(60), demo::exitedWith(0)) << shot.errors();
    Image img, committed;
    ASSERT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << shot.errors();
    unlink(out.c_str());
    ASSERT_TRUE(committed.load(demo::sourceDir() + "/docs/gallery/list_row-first.png"));
    EXPECT_EQ(img.width, p.width - 1);
    EXPECT_EQ(img.height, p.height);
    EXPECT_TRUE(demo::resemblesGalleryPicture(img, committed));
    EXPECT_LESSON_SAYS("list_row", "That command first makes a [reshape](glossary.md#expose-and-reshape) to " + std::to_string(img.width) + " x " +
                                       std::to_string(img.height) + " itself, so that the picture it saves is the first one");
    // The reshape is repeated until the pixel of "until" is red, the colour it has in the first picture.
    int ux = -1, uy = -1, ur = -1, ug = -1, ub = -1;
    std::istringstream(first.substr(first.find("; until ") + 8)) >> ux >> uy >> ur >> ug >> ub;
    ASSERT_TRUE(ux >= 0 && uy >= 0 && ux < committed.width && uy < committed.height) << first;
    EXPECT_EQ(ur, 255) << first;
    EXPECT_EQ(ug, 0) << first;
    EXPECT_EQ(ub, 0) << first;
    EXPECT_EQ(committed.at(ux, uy).r, 255);
    EXPECT_EQ(committed.at(ux, uy).g, 0);
    EXPECT_EQ(committed.at(ux, uy).b, 0);
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row` makes a reshape, which brings no expose, and repeats the reshape, up to "
                                   "five times, until pixel (" + std::to_string(ux) + ", " + std::to_string(uy) +
                                       ") is red as in the first picture.");
}

} // namespace
