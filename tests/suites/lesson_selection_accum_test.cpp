// The figures that the lessons of the picking and accumulation programs state, measured from
// the programs: their reports and traces as they run, and their own functions called in this
// process. Each figure is tied to the phrase of the lesson that states it, so that the page and
// the program cannot drift apart.
//
// The programs' sources are compiled in here, each in a namespace of its own (their headers are
// included first, so that they stay outside): overlap::drawRects, board::processHits,
// persp::accPerspective and so on are the programs' own functions.
#include <GL/glut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"

namespace overlap {
#include "../../selection/overlap_pick.cpp"
}
namespace board {
#include "../../selection/board_pick.cpp"
}
namespace persp {
#include "../../accum/jitter_persp.cpp"
}
namespace ortho {
#include "../../accum/jitter_ortho.cpp"
}

#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "apitrace.h"

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;

namespace {

void perspPass(int j);
std::string withCommas(int n);

// The printed form of a depth word, as both picking programs print it.
std::string printedDepth(GLuint word)
{
    char s[32];
    snprintf(s, sizeof s, "%g", (float)word / 2147483648.0f);
    return s;
}

// ---- Reports of the running programs, quoted in the lessons ------------------------------

struct ReportCase {
    const char *id, *program;
    int width, height;   // the window; 0 keeps the start size
    int x, y;            // the press
    std::string phrase;  // what the lesson says beside the quoted report
    std::string experiment = "";   // the variant with this experiment's patch; empty: the program
    std::string error = "";        // what it writes to standard error under MESA_DEBUG=1
};

void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.id; }

class LessonReport : public ::testing::TestWithParam<ReportCase> {};

// The lesson quotes the whole report of the press, and states where the press was.
TEST_P(LessonReport, QuotedReportIsTheProgramsOutput)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const ReportCase &c = GetParam();
    demo::Options o;
    if (!c.experiment.empty())
        o.executable = demo::experimentPath(c.program, c.experiment);
    if (!c.error.empty())
        o.env = {"MESA_DEBUG=1"};
    START(app, c.program, o);
    if (c.width) {
        ASSERT_TRUE(app.resize(c.width, c.height));
    }
    app.click(1, c.x, c.y);
    ASSERT_TRUE(app.waitOutput([](const std::string &s) {
        size_t n = s.find('\n');
        if (n == std::string::npos)
            return false;
        int hits = std::stoi(s.substr(s.find('=') + 1));
        size_t lines = 0;
        for (char ch : s)
            lines += ch == '\n';
        return lines == 1 + 3 * (size_t)std::max(hits, 0);
    })) << "no whole report; output: " << app.output();
    EXPECT_LESSON_SAYS(c.program, folded(app.output()));
    EXPECT_LESSON_SAYS(c.program, c.phrase);
    if (!c.error.empty()) {
        std::string seen = app.errors();
        EXPECT_NE(seen.find(c.error), std::string::npos) << "standard error: " << seen;
        EXPECT_LESSON_SAYS(c.program, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, LessonReport, ::testing::Values(
    ReportCase{"overlapCentre", "overlap_pick", 0, 0, 100, 100, "A press at the centre, (100, 100), prints"},
    ReportCase{"overlapBesideYellow", "overlap_pick", 0, 0, 152, 100,
               "A press at (152, 100), two pixels right of yellow's right edge"},
    ReportCase{"boardCentre", "board_pick", 0, 0, 50, 50, "a press at (50, 50), inside the centre square"},
    ReportCase{"boardLine", "board_pick", 0, 0, 66, 16, "at (66, 16), on the line between the top squares of the last two columns"},
    ReportCase{"boardCorner", "board_pick", 0, 0, 33, 67, "at (33, 67), where four squares meet"},
    ReportCase{"boardAboveRowLine", "board_pick", 0, 0, 50, 65,
               "the square below. The unchanged program reports both"},
    ReportCase{"boardWideAboveRowLine", "board_pick", 104, 100, 50, 65,
               "in a 104 x 100 window the unchanged program reports both squares as well"},
    // The experiments whose effect is in the report, not in the picture.
    ReportCase{"overlapOnePixelOnYellowsEdge", "overlap_pick", 0, 0, 150, 100,
               "a press at (150, 100) reports yellow and cyan", "pick-1x1"},
    ReportCase{"overlapOnePixelBesideYellow", "overlap_pick", 0, 0, 152, 100,
               "In this variant a press at (152, 100) makes a box from x 151.5 to 152.5, which misses yellow", "pick-1x1"},
    ReportCase{"overlapPickAfterOrtho", "overlap_pick", 0, 0, 100, 100,
               "a press at the centre, where all three lie, reports no hits", "pick-after-ortho"},
    ReportCase{"overlapSmallBuffer", "overlap_pick", 0, 0, 100, 100,
               "a press at the centre reports -1 and no record", "small-buffer"},
    ReportCase{"overlapFarFirst", "overlap_pick", 0, 0, 100, 100,
               "magenta's comes first and yellow's last, in the order they were drawn, the farthest first",
               "far-first"},
    ReportCase{"boardOnePixelAboveRowLine", "board_pick", 0, 0, 50, 65,
               "The variant reports the centre square alone", "pick-1x1"},
    ReportCase{"boardNoPushName", "board_pick", 0, 0, 50, 16,
               "a press at (50, 16), in the top square of the middle column (column 1, row 2)",
               "no-push-name", "GL_INVALID_OPERATION in glLoadName"},
    // The questions.
    ReportCase{"overlapNearTheBottom", "overlap_pick", 0, 0, 100, 185, "Yellow alone, the y flip at work (window y 15)"},
    ReportCase{"overlapLeftOfYellow", "overlap_pick", 0, 0, 40, 100, "only magenta, at the back, is there"},
    ReportCase{"overlapSmallBufferOneRecord", "overlap_pick", 0, 0, 40, 100,
               "One record of four words fits in the 5 words, so nothing overflows", "small-buffer"},
    ReportCase{"boardRightColumn", "board_pick", 0, 0, 83, 50, "column 2 and row 1: names are 2 1"},
    ReportCase{"boardNearBothLines", "board_pick", 0, 0, 66, 33, "Four records: the box reaches across both lines"},
    ReportCase{"boardUnchangedTopMiddle", "board_pick", 0, 0, 50, 16,
               "The unchanged program reports both names for the same press"}),
    [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.id); });

// The pick matrix that gluPickMatrix puts in front of the projection, for the press at
// (152, 100) in the 200 x 200 window: read from a trace of the program.
TEST(OverlapPickLesson, PickMatrixScalesByFortyAndMovesThePressToTheCentre)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("overlap_pick", [](App &app) {
        app.click(1, 152, 100);
        app.waitOutput([](const std::string &s) { return s.find("hits = ") != std::string::npos; });
    });
    std::vector<Call> vp, tr, sc;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            vp.push_back(c);
        if (c.name == "glTranslatef" || c.name == "glTranslated")
            tr.push_back(c);
        if (c.name == "glScalef" || c.name == "glScaled")
            sc.push_back(c);
    }
    ASSERT_FALSE(vp.empty());
    ASSERT_EQ(tr.size(), 1u) << "gluPickMatrix makes one translation";
    ASSERT_EQ(sc.size(), 1u) << "gluPickMatrix makes one scale";
    double w = vp.back().arg("width"), h = vp.back().arg("height");
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    EXPECT_NEAR(tr[0].arg("x"), (w - 2 * 152) / 5, 1e-6);
    EXPECT_NEAR(tr[0].arg("x"), -20.8, 1e-6);
    EXPECT_NEAR(tr[0].arg("y"), (h - 2 * (h - 100)) / 5, 1e-6);
    EXPECT_EQ(tr[0].arg("y"), 0.0);
    EXPECT_EQ(sc[0].arg("x"), 40.0);
    EXPECT_EQ(sc[0].arg("y"), 40.0);
    EXPECT_EQ(sc[0].arg("z"), 1.0);
    // Window x 152 is 0.52 in normalised x, and the box's edges map to -1 and +1.
    auto picked = [&](double wx) { return sc[0].arg("x") * (wx / (w / 2) - 1) + tr[0].arg("x"); };
    EXPECT_NEAR(152 / (w / 2) - 1, 0.52, 1e-12);
    EXPECT_NEAR(picked(152), 0.0, 1e-5);
    EXPECT_NEAR(picked(149.5), -1.0, 1e-5);
    EXPECT_NEAR(picked(154.5), 1.0, 1e-5);
    EXPECT_EQ(100 - 2.5, 97.5);
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 152 is 0.52 in normalised x; 40 x 0.52 - 20.8 = 0, the centre");
    EXPECT_LESSON_SAYS("overlap_pick", "Window x 149.5 gives -1 and 154.5 gives +1");
    EXPECT_LESSON_SAYS("overlap_pick", "(and y from 97.5 to 102.5)");
    EXPECT_LESSON_SAYS("overlap_pick", "Yellow's right edge is at scene x 6, window x 150");
    EXPECT_LESSON_SAYS("overlap_pick", "window y is 200 - 100 = 100");
    EXPECT_LESSON_SAYS("overlap_pick", "a scale by 200 / 5 = 40 in x and in y");
    EXPECT_LESSON_SAYS("overlap_pick", "a translation by (200 - 2 x 152) / 5 = -20.8 in x and (200 - 2 x 100) / 5 = 0 in y");
}

// ---- The programs' own functions in this process -----------------------------------------

// One window for the in-process cases: single-buffered RGB with depth, and an accumulation
// buffer where the GL has one.
void ensureWindow()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
}

// Selection mode, as both picking programs enter it: the buffer, GL_SELECT, an empty name stack
// with one entry that the drawing replaces, and the projection matrix current.
void enterSelection(GLuint *buffer, GLsizei size, bool pushZero = true)
{
    glSelectBuffer(size, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    if (pushZero)
        glPushName(0);
    glMatrixMode(GL_PROJECTION);
}

// In selection mode: board_pick's view of its 100 x 100 window behind a 5 x 5 pick matrix at
// window point (x, y) (from the bottom-left), the projection pushed, the modelview current.
void boardPickView(double x, double y)
{
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, 100, 100};
    gluPickMatrix(x, y, 5.0, 5.0, viewport);
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
}

// Leaves the pick boardPickView set up: the projection popped, the hits.
GLint leaveBoardPick()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return glRenderMode(GL_RENDER);
}

// A selection pass over overlap_pick's rectangles under its own projection (its reshape), drawn
// by its own drawRects in `mode`, into a buffer of `size` words; returns glRenderMode's count.
GLint selectRects(GLenum mode, GLuint *buffer, GLsizei size, bool pick = false, double region = 5.0,
                  int x = 0, int y = 0)
{
    overlap::init();
    overlap::reshape(200, 200);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    enterSelection(buffer, size);
    glLoadIdentity();
    if (pick)
        gluPickMatrix(x, viewport[3] - y, region, region, viewport);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    overlap::drawRects(mode);
    return glRenderMode(GL_RENDER);
}

TEST(OverlapPickLesson, HitRecordsHoldCountDepthsAndNamesAndDepthWordsPrintFromZeroToTwo)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    memset(buf, 0xff, sizeof buf);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64), 3);
    // Three records of four words each: count, z1, z2, the name.
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(buf[4 * r], 1u) << "record " << r;
        EXPECT_EQ(buf[4 * r + 1], buf[4 * r + 2]) << "record " << r;
        EXPECT_EQ(buf[4 * r + 3], (GLuint)r + 1) << "record " << r;
    }
    EXPECT_EQ(buf[12], 0xffffffffu) << "nothing past the third record";
    // Yellow at z = 0 under glOrtho(0, 8, 0, 8, -0.5, 2.5): window depth (0 + 0.5) / 3 = 1/6.
    double windowDepth = (0.0 - (-0.5)) / (2.5 - (-0.5));
    EXPECT_NEAR(buf[1] / 4294967295.0, windowDepth, 1e-6);
    EXPECT_EQ(buf[1], 715827840u);
    EXPECT_EQ(4294967295.0 / 6, 715827882.5);
    EXPECT_LT(buf[1], 715827882.5);
    EXPECT_EQ((GLuint)(float)buf[1], buf[1]) << "a depth held in single precision";
    EXPECT_LESSON_SAYS("overlap_pick", "a little under 1/6 x 4294967295 = 715827882.5");
    EXPECT_EQ(buf[5], 2147483648u);
    EXPECT_EQ(buf[9], 3579139584u);
    EXPECT_EQ(printedDepth(buf[1]), "0.333333");
    EXPECT_EQ(printedDepth(buf[5]), "1");
    EXPECT_EQ(printedDepth(buf[9]), "1.66667");
    EXPECT_EQ(std::pow(2.0, 31), 2147483648.0);
    EXPECT_LESSON_SAYS("overlap_pick", "window depth (0 - (-0.5)) / (2.5 - (-0.5)) = 1/6");
    EXPECT_LESSON_SAYS("overlap_pick", "The depth word Mesa writes for it is 715827840");
    EXPECT_LESSON_SAYS("overlap_pick", "715827840 / 2147483648 = 0.333333");
    EXPECT_LESSON_SAYS("overlap_pick", "cyan's 2147483648 prints 1 and magenta's 3579139584 prints 1.66667");
    EXPECT_LESSON_SAYS("overlap_pick", "2^31 = 2147483648");
    EXPECT_LESSON_SAYS("overlap_pick", "four words: the number of names (1 here), z1, z2 and the name");
}

// Drawn with no name changes (drawRects in render mode while GL selects), the three rectangles
// make one record whose depths span all three; a buffer too small for the records overflows.
TEST(OverlapPickLesson, OneRecordSpansEverythingHitSinceTheLastAndOverflowGivesMinusOne)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_RENDER, buf, 64), 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(printedDepth(buf[1]), "0.333333");
    EXPECT_EQ(printedDepth(buf[2]), "1.66667");
    EXPECT_EQ(buf[3], 0u);
    EXPECT_LESSON_SAYS("overlap_pick", "a single record with the name 0, z1 0.333333 and z2 1.66667");

    GLuint small[5];
    EXPECT_EQ(selectRects(GL_SELECT, small, 5), -1);
    EXPECT_LESSON_SAYS("overlap_pick", "a buffer of 5 words instead of 512, and glRenderMode(GL_RENDER) returns -1");
}

// The y flip, worked with the program's drawing and projection: a press near the bottom picks
// yellow, the same y handed over unflipped would pick cyan.
TEST(OverlapPickLesson, FlippedYPicksYellowNearTheBottomUnflippedCyan)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    EXPECT_EQ(200 / 8, 25);
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 185), 1);
    EXPECT_EQ(buf[3], 1u);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 200 - 185), 1);   // window y 185
    EXPECT_EQ(buf[3], 2u);
    EXPECT_EQ((200 - 185) / 25.0, 0.6);
    EXPECT_EQ(185 / 25.0, 7.4);
    EXPECT_LESSON_SAYS("overlap_pick", "one scene unit is 25 pixels");
    EXPECT_LESSON_SAYS("overlap_pick", "window y is 200 - 100 = 100");
    EXPECT_LESSON_SAYS("overlap_pick", "A press at (100, 185), near the bottom, is at window y 200 - 185 = 15, scene y 0.6: yellow alone");
    EXPECT_LESSON_SAYS("overlap_pick", "Handed over unflipped, 185 would be scene y 7.4, and the pick would report cyan instead");
}

// The pick-1x1 experiment, worked with the program's drawing and projection: at (152, 100) a
// 5 x 5 region reaches yellow, a 1 x 1 region does not.
TEST(OverlapPickLesson, OnePixelRegionBesideYellowHitsOnlyCyan)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 152, 100), 2);
    EXPECT_EQ(buf[3], 1u);
    EXPECT_EQ(buf[7], 2u);
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 1.0, 152, 100), 1);
    EXPECT_EQ(buf[3], 2u);
    EXPECT_LESSON_SAYS("overlap_pick", "which misses yellow, so it reports cyan alone");
    EXPECT_LESSON_SAYS("overlap_pick", "x from 149.5 to 154.5");
    EXPECT_LESSON_SAYS("overlap_pick", "151.5 to 152.5");
}

// One of overlap_pick's rectangles as drawRects draws it: its colour, its corners and its z.
struct Rect {
    const char *name;
    demo::Rgb colour;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9, z = 0;
};

// The rectangles, yellow, cyan and magenta, read back from drawRects' vertices fed back with
// their colours under a projection that keeps scene units as window units (held in single
// precision: rounded to a thousandth of a unit).
std::vector<Rect> overlapRects()
{
    overlap::init();
    glViewport(0, 0, 200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 200.0, 0.0, 200.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> fb(4096);
    glFeedbackBuffer((GLsizei)fb.size(), GL_3D_COLOR, fb.data());
    glRenderMode(GL_FEEDBACK);
    overlap::drawRects(GL_RENDER);
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0);
    std::vector<Rect> rects = {{"yellow", {1, 1, 0}}, {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}};
    auto round = [](double v) { return std::round(v * 1000.0) / 1000; };
    for (GLint i = 0; i < n;) {
        if (fb[i] != (GLfloat)GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "only polygons";
            break;
        }
        int count = (int)fb[i + 1];
        for (int v = 0; v < count; v++) {
            const GLfloat *p = &fb[i + 2 + 7 * v];   // x, y, depth, then RGBA
            for (Rect &r : rects)
                if (demo::Rgb{(int)p[3], (int)p[4], (int)p[5]} == r.colour) {
                    r.x0 = std::min(r.x0, round(p[0])), r.x1 = std::max(r.x1, round(p[0]));
                    r.y0 = std::min(r.y0, round(p[1])), r.y1 = std::max(r.y1, round(p[1]));
                    r.z = round(10 - 20 * p[2]);   // depth 0 at z 10, 1 at z -10
                }
        }
        i += 2 + 7 * count;
    }
    return rects;
}

// Records come in drawing order: the program's rectangles, drawn near to far, give their records
// near to far; the same rectangles drawn far to near, magenta first, give them far to near.
TEST(OverlapPickLesson, RecordsFollowTheDrawingOrderWhateverTheDepths)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    std::vector<Rect> rects = overlapRects();
    ASSERT_EQ(rects.size(), 3u);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(rects[r].z, -r) << rects[r].name;
    GLuint buf[64];
    ASSERT_EQ(selectRects(GL_SELECT, buf, 64, true, 5.0, 100, 100), 3);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(buf[4 * r + 3], (GLuint)r + 1) << "the unchanged order: " << rects[r].name;
    // Far to near, each with its own name, under the program's projection and pick matrix.
    overlap::init();
    overlap::reshape(200, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    enterSelection(buf, 64);
    glLoadIdentity();
    gluPickMatrix(100, viewport[3] - 100, 5.0, 5.0, viewport);
    overlap::viewVolume();
    glMatrixMode(GL_MODELVIEW);
    for (int r = 2; r >= 0; r--) {
        const Rect &q = rects[r];
        glLoadName((GLuint)r + 1);
        glBegin(GL_QUADS);
        glVertex3d(q.x0, q.y0, q.z);
        glVertex3d(q.x0, q.y1, q.z);
        glVertex3d(q.x1, q.y1, q.z);
        glVertex3d(q.x1, q.y0, q.z);
        glEnd();
    }
    ASSERT_EQ(glRenderMode(GL_RENDER), 3);
    EXPECT_EQ(buf[3], 3u) << "magenta's record first";
    EXPECT_EQ(buf[11], 1u) << "yellow's record last";
    EXPECT_GT(buf[1], buf[5]);
    EXPECT_GT(buf[5], buf[9]);
    EXPECT_LESSON_SAYS("overlap_pick", "Here that is also depth order, near to far: yellow (z " + fixed(rects[0].z, 0) + "), cyan (z " +
                                           fixed(rects[1].z, 0) + ") and magenta (z " + fixed(rects[2].z, 0) +
                                           ") are drawn in that order, so nothing this program prints tells the two orders apart");
    EXPECT_LESSON_SAYS("overlap_pick", "Drawing far to near would (the far-first experiment): with magenta drawn first and yellow last, each under its own name, "
                                       "the records come far to near too, magenta's (z1 " + printedDepth(buf[1]) + ") first and yellow's (z1 " +
                                       printedDepth(buf[9]) + ") last");
}

// The pick-after-ortho experiment, worked with the program's drawing and projection: the pick
// matrix of a press at the centre, applied to scene units, scales them by 40, so the view volume
// holds only the scene from 0 to 0.2, and each rectangle starts at 2 or more in x or in y.
TEST(OverlapPickLesson, PickMatrixAfterTheOrthoLeavesOnlyTheSceneCornerInView)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    std::vector<Rect> starts = overlapRects();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].x0, 2.0);
    EXPECT_EQ(starts[1].x0, 3.0);
    EXPECT_EQ(starts[2].y0, 2.0);
    const double scale = 200 / 5.0;   // the pick matrix of a press at the centre; no translation
    double lowest = 1e9;
    for (const Rect &st : starts) {
        SCOPED_TRACE(st.name);
        EXPECT_GE(std::max(st.x0, st.y0), 2.0);
        lowest = std::min(lowest, std::max(st.x0, st.y0) * scale);
    }
    EXPECT_EQ(lowest, 80.0);
    EXPECT_EQ(8 / scale, 0.2);
    EXPECT_LESSON_SAYS("overlap_pick", "holds only the scene from 0 to 8 / 40 = 0.2 in x and in y, where nothing lies");
    EXPECT_LESSON_SAYS("overlap_pick", "every rectangle starts at 2 or more in x or in y (yellow at x " + fixed(starts[0].x0, 0) +
                                           ", cyan at x " + fixed(starts[1].x0, 0) + ", magenta at y " + fixed(starts[2].y0, 0) +
                                           "), so each lands at " + fixed(lowest, 0) + " or more, far outside 0 to 8");

    // The variant's projection in selection mode: nothing of the rectangles is hit, while a
    // square inside the scene's 0 to 0.2 is, and one just beyond it is not.
    overlap::reshape(200, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto hits = [&](const std::function<void()> &draw) {
        GLuint buf[64];
        enterSelection(buf, 64);
        glLoadIdentity();
        overlap::viewVolume();
        gluPickMatrix(100, viewport[3] - 100, 5.0, 5.0, viewport);
        glMatrixMode(GL_MODELVIEW);
        draw();
        return glRenderMode(GL_RENDER);
    };
    EXPECT_EQ(hits([] { overlap::drawRects(GL_SELECT); }), 0);
    EXPECT_EQ(hits([] { glLoadName(4); glRectf(0.1f, 0.1f, 0.15f, 0.15f); }), 1);
    EXPECT_EQ(hits([] { glLoadName(4); glRectf(0.25f, 0.25f, 0.3f, 0.3f); }), 0);
}

// A pick of board_pick's squares under its own projection in a window W x 100, through a
// region of the given size: the squares it names, as (column, row) pairs.
std::vector<std::pair<int, int>> boardPick(int w, int x, int y, double region)
{
    board::init();
    board::reshape(w, 100);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint buf[512];
    enterSelection(buf, 512);
    glLoadIdentity();
    gluPickMatrix(x, viewport[3] - y, region, region, viewport);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    board::drawSquares(GL_SELECT);
    GLint hits = glRenderMode(GL_RENDER);
    std::vector<std::pair<int, int>> squares;
    GLuint *p = buf;
    for (GLint i = 0; i < hits; i++) {
        GLuint names = *p;
        EXPECT_EQ(names, 2u) << "every record holds a column and a row";
        squares.push_back({(int)p[3], (int)p[4]});
        p += 3 + names;
    }
    return squares;
}

struct BoardCase {
    int width, x, y;
    std::vector<std::pair<int, int>> five, one;   // squares hit by the 5 x 5 and the 1 x 1 region
};

// The pick-1x1 experiment: the press above the line between the bottom two rows shows it in
// both the 100- and the 104-pixel window (both 100 tall), while a press beside the line between
// the first two columns shows it only in the window width it was chosen for.
TEST(BoardPickLesson, OnePixelRegionAboveTheRowLineHoldsInBothWindowWidths)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    const std::pair<int, int> left{0, 1}, centre{1, 1}, below{1, 0};
    const BoardCase cases[] = {
        {100, 50, 65, {below, centre}, {centre}},   // the experiment in the Linux window
        {104, 50, 65, {below, centre}, {centre}},   // and in the Windows window
        {100, 35, 50, {left, centre}, {centre}},    // beside the column line: right for 100
        {104, 37, 50, {left, centre}, {centre}},    // and another x for 104
        {104, 35, 50, {left, centre}, {left, centre}},   // the first press in the wider window
        {100, 37, 50, {centre}, {centre}},               // the second in the narrower one
        {100, 32, 50, {left, centre}, {left}},   // the line right of the pointer: the same
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        EXPECT_EQ(boardPick(c.width, c.x, c.y, 5.0), c.five);
        EXPECT_EQ(boardPick(c.width, c.x, c.y, 1.0), c.one);
    }
    EXPECT_NEAR(100 / 3.0, 33.33, 0.005);
    EXPECT_NEAR(104 / 3.0, 34.67, 0.005);
    EXPECT_NEAR((100 - 65) - 100 / 3.0, 1.67, 0.005);
    EXPECT_NEAR(100 / 3.0 - 32, 1.33, 0.005);
    EXPECT_LESSON_SAYS("board_pick", "half a pixel to 2.5 pixels left or right of the pointer");
    EXPECT_LESSON_SAYS("board_pick", "In the 100-pixel window the line between the first two columns lies at x = 100 / 3 = 33.33");
    EXPECT_LESSON_SAYS("board_pick", "Press (50, 65), or run `./demos try board_pick pick-1x1 click 1 50 65`");
    EXPECT_LESSON_SAYS("board_pick", "y = 100 - 65 = 35, 1.67 pixels above the line between the bottom two rows at 100 / 3 = 33.33");
    EXPECT_LESSON_SAYS("board_pick", "the centre square alone steps instead of it and the square below");
    EXPECT_LESSON_SAYS("board_pick", "to 104 / 3 = 34.67 in the wider window, so (35, 50) shows the effect only in the 100-pixel window and (37, 50) only in the 104-pixel one");
}

// The no-row-name experiment: a record that holds the column alone steps row 0 of it, since
// processHits keeps the row it starts from.
TEST(BoardPickLesson, ARecordWithTheColumnAloneStepsTheBottomSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    board::init();
    board::reshape(100, 100);
    GLuint buf[512];
    enterSelection(buf, 512);
    boardPickView(50, 50);
    glLoadName(1);
    glRecti(1, 1, 2, 2);   // the centre square, named by its column only
    GLint hits = leaveBoardPick();
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[1], 2147483648u);   // z = 0 under gluOrtho2D: window depth 1/2
    EXPECT_EQ(printedDepth(buf[1]), "1");
    EXPECT_LESSON_SAYS("board_pick", "(0 - (-1)) / (1 - (-1)) = 1/2, the [depth word](glossary.md#depth-word) 2147483648, printed as 1");
    board::processHits(hits, buf);
    EXPECT_EQ(board::board[1][0], 1);
    EXPECT_EQ(board::board[1][1], 0);
    EXPECT_LESSON_SAYS("board_pick", "the bottom square of the middle column steps, not the centre");

    // The unchanged drawing: a record of five words, the count 2, z1, z2, the column and the row.
    board::init();
    EXPECT_EQ(boardPick(100, 50, 50, 5.0), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_NEAR(100 / 3.0, 33, 0.5);
    EXPECT_LESSON_SAYS("board_pick", "its record is five words: the count 2, z1, z2, i and j");
    EXPECT_LESSON_SAYS("board_pick", "a square is about 33 pixels wide, and the pick box is 5 x 5 pixels");
}

// The frustum of jitter_persp's first pass as the program hands it to glFrustum, from a trace,
// in the 250 x 250 start window and in a 500 x 250 one.
TEST(JitterPerspLesson, EachPassShiftsTheFrustumByTheOffsetInNearPlaneUnits)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_persp", [](App &app) { app.resize(500, 250); });
    std::vector<std::pair<int, Call>> first;   // the viewport width, the first frustum after it
    int width = 0;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            width = (int)c.arg("width");
        else if (c.name == "glFrustum" && (first.empty() || first.back().first != width))
            first.push_back({width, c});
    }
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.front().first, 250);
    EXPECT_EQ(first.back().first, 500);
    for (const auto &[w, f] : first) {
        SCOPED_TRACE(w);
        double half = (f.arg("right") - f.arg("left")) / 2;
        double dx = (f.arg("right") + f.arg("left")) / 2, dy = (f.arg("top") + f.arg("bottom")) / 2;
        EXPECT_NEAR(half, 0.4663077 * w / 250, 1e-7);
        EXPECT_NEAR(dx, 0.0012490256, 1e-10);
        EXPECT_NEAR(dy, -0.0016239854, 1e-10);
        EXPECT_NEAR(dx, -(j8[0][0] * 2 * half / w), 1e-12);
    }
    EXPECT_NEAR(std::tan(25 * M_PI / 180), 0.4663077, 1e-7);
    EXPECT_NEAR(2 * std::tan(25 * M_PI / 180) / 250, 0.0037304613, 1e-10);
    EXPECT_EQ(fixed(j8[0][0], 6), "-0.334818");
    EXPECT_EQ(fixed(j8[0][1], 6), "0.435331");
    EXPECT_LESSON_SAYS("jitter_persp", "from -0.4663077 to 0.4663077 (tan 25 degrees)");
    EXPECT_LESSON_SAYS("jitter_persp", "0.9326153 / 250 = 0.0037304613 units");
    EXPECT_LESSON_SAYS("jitter_persp", "Entry 0 of the table is (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_persp", "dx = +0.0012490256 and dy = -0.0016239854");
    EXPECT_LESSON_SAYS("jitter_persp", "in a 500 x 250 window the shifts are the same");
    EXPECT_EQ(fixed(j8[0][1], 2), "0.44");
    EXPECT_LESSON_SAYS("jitter_persp", "the image moves a third of a pixel left and 0.44 of a pixel up");
    double sx = 0, sy = 0, largest = 0;
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        largest = std::max({largest, (double)std::fabs(j8[j][0]), (double)std::fabs(j8[j][1])});
    }
    EXPECT_LT(largest, 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_persp", "lie within half a pixel of the centre along each axis, and add up to zero (to five decimals)");
    // As distances some lie farther: entry 0 is the farthest.
    double farthest = 0;
    int at = -1;
    for (int j = 0; j < JITTER_PASSES; j++)
        if (std::hypot(j8[j][0], j8[j][1]) > farthest)
            farthest = std::hypot(j8[j][0], j8[j][1]), at = j;
    EXPECT_EQ(at, 0);
    EXPECT_GT(farthest, 0.5);
    EXPECT_LESSON_SAYS("jitter_persp", "entry 0 is " + fixed(farthest, 3) + " pixels from the centre");
    EXPECT_EQ(fixed(j8[0][0], 2), "-0.33");
    EXPECT_LESSON_SAYS("jitter_persp", "pass 0 alone, shifted by (" + fixed(j8[0][0], 2) + ", +" + fixed(j8[0][1], 2) + ") of a pixel");
}

// Where a point at eye depth z lands, in window x, under the current matrices.
double windowX(double x, double z)
{
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, 0.0, z, mv, pr, vp, &wx, &wy, &wz);
    return wx;
}

// The depth-of-field experiment: an eye offset of half an entry with focus 5 keeps the plane 5
// units away in place and moves a point 4 units away by that many pixels.
TEST(JitterPerspLesson, EyeOffsetKeepsTheFocusPlaneAndMovesNearerPoints)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    glViewport(0, 0, 250, 250);
    const int e = 2;   // the entry with the largest horizontal offset
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.0, 0.0, 5.0);
    double focus0 = windowX(0.3, -5.0), near0 = windowX(0.3, -4.0);
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, 0.0, 0.0, 0.5 * j8[e][0], 0.5 * j8[e][1], 5.0);
    double focus1 = windowX(0.3, -5.0), near1 = windowX(0.3, -4.0);
    const double kPixelRounding = 1e-4;   // the matrices are held in single precision
    EXPECT_NEAR(focus1 - focus0, 0.0, kPixelRounding);
    double pixel = 2 * std::tan(25 * M_PI / 180) / 250;
    double expected = 0.5 * j8[e][0] * (1.0 / 5.0 - 1.0 / 4.0) / pixel;
    EXPECT_NEAR(near1 - near0, expected, kPixelRounding);
    EXPECT_EQ(fixed(std::fabs(near1 - near0), 1), "3.1");
    EXPECT_EQ(fixed(j8[e][0], 6), "0.459462");
    EXPECT_LESSON_SAYS("jitter_persp", "for entry 2, 0.5 x " + fixed(j8[e][0], 6) + " = " + fixed(0.5 * j8[e][0], 2) +
                                           " scene units across");
    EXPECT_LESSON_SAYS("jitter_persp", "a point 4 units away moves by 3.1 pixels");
}

// Front buffer pixels of the 250 x 250 window, bottom row first, RGB.
std::vector<unsigned char> readFront()
{
    std::vector<unsigned char> px(250 * 250 * 3);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 250, 250, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

double srgbEncode(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }
double srgbDecode(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// jitter_persp's own start in the test's window: its init, under the identity as in the
// program (init places the light), and its reshape at the start size.
void startJitterPersp()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    persp::reshape(250, 250);
}

// The returned picture against the true mean of its eight passes, each pass read back as the
// window shows it: the real accumulation buffer where the GL has one, and the sums in memory.
TEST(JitterPerspLesson, AccumulationReturnAgainstTheMeanOfTheEightPasses)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    std::vector<std::vector<unsigned char>> passes;
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
        displayObjects(-5.0);
        passes.push_back(readFront());
    }
    std::vector<double> mean(passes[0].size(), 0.0), linearMean(mean.size(), 0.0);
    for (const auto &p : passes)
        for (size_t i = 0; i < p.size(); i++) {
            mean[i] += p[i] / 8.0;
            linearMean[i] += srgbDecode(p[i] / 255.0) / 8.0;
        }
    // The largest difference from the mean, where it is, and the largest from the model that
    // decodes each pass from sRGB, sums in linear light and encodes the return.
    struct Worst { int levels = 0; size_t at = 0; int fromModel = 0; };
    auto compare = [&](const std::vector<unsigned char> &got) {
        Worst w;
        for (size_t i = 0; i < got.size(); i++) {
            int d = std::abs(got[i] - (int)std::lround(mean[i]));
            if (d > w.levels)
                w.levels = d, w.at = i / 3 * 3;
            int m = std::abs(got[i] - (int)std::lround(255 * srgbEncode(linearMean[i])));
            w.fromModel = std::max(w.fromModel, m);
        }
        return w;
    };

    setenv("DEMO_ACCUM", "memory", 1);
    persp::display();
    Worst memory = compare(readFront());
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(memory.levels, 1);
    EXPECT_LESSON_SAYS("jitter_persp", "The sums in memory match the mean within 1 level");

    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (version.find("Mesa 25.") != std::string::npos) {
        EXPECT_EQ(bits, 0) << version;
        EXPECT_LESSON_SAYS("jitter_persp", "On Mesa 25 the window gets no accumulation buffer at all");
    }
    if (bits == 0)
        return;   // the sums in memory are all this GL has, and they are checked above
    persp::display();
    std::vector<unsigned char> real = readFront();
    Worst buffer = compare(real);
    if (version.find("Mesa 22.3") != std::string::npos) {
        size_t p = buffer.at;
        int x = (int)(p / 3 % 250), y = 249 - (int)(p / 3 / 250);
        std::string got = demo::str(demo::Rgb{real[p], real[p + 1], real[p + 2]});
        std::string want = demo::str(demo::Rgb{(int)std::lround(mean[p]), (int)std::lround(mean[p + 1]),
                                         (int)std::lround(mean[p + 2])});
        EXPECT_LESSON_SAYS("jitter_persp", "off by up to " + std::to_string(buffer.levels) + " levels");
        EXPECT_LESSON_SAYS("jitter_persp", "at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                               "), counted from the top left, it returns " + got + " where the mean of the eight passes is " + want);
        EXPECT_LE(buffer.fromModel, 1);
        EXPECT_LESSON_SAYS("jitter_persp", "that model matches its return within 1 level over the whole picture");
        EXPECT_GT(buffer.levels, 20) << "Mesa 22.3's buffer was measured far off the mean";
    }
}

// One pass against eight: the antialiased picture has several times the colours.
TEST(JitterPerspLesson, OnePassHasFarFewerColoursThanEight)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    startJitterPersp();
    auto distinct = [](const std::vector<unsigned char> &px) {
        std::vector<bool> seen(1 << 24);
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3) {
            int c = px[i] << 16 | px[i + 1] << 8 | px[i + 2];
            n += seen[c] ? 0 : 1;
            seen[c] = true;
        }
        return n;
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    perspPass(0);   // pass 0 alone, as the one-pass experiment draws it
    int one = distinct(readFront());
    setenv("DEMO_ACCUM", "memory", 1);   // the picture of the lesson and the gallery
    persp::display();
    unsetenv("DEMO_ACCUM");
    int eight = distinct(readFront());
    const char *const times[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    ASSERT_GT(one, 0);
    int ratio = eight / one;
    ASSERT_TRUE(ratio >= 3 && ratio <= 9) << "one pass " << one << ", eight " << eight;
    EXPECT_GT(eight, ratio * one) << "more than that many times, not exactly";
    EXPECT_LESSON_SAYS("jitter_persp", std::string("more than ") + times[ratio] + " times as many different colours as one pass");
    EXPECT_LESSON_SAYS("jitter_persp", "the mean of the eight shows " + withCommas(eight) + " different colours, pass 0 alone " +
                                           withCommas(one));
    // Debian 12's accumulation buffer, which the commands give there without --accum memory.
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits > 0 && std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") != std::string::npos) {
        persp::display();
        int buffer = distinct(readFront());
        EXPECT_NE(buffer, eight);
        EXPECT_LESSON_SAYS("jitter_persp", "its accumulation buffer shows " + withCommas(buffer) + " colours instead");
    }
}

// jitter_ortho's projection and first translation as it hands them to GL, from a trace, in the
// start window and in a 500 x 250 one; and how far that moves the image in pixels.
TEST(JitterOrthoLesson, TranslationIsTheOffsetInSceneUnitsExactAlongTheShorterSide)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::vector<Call> calls = demo::traceRun("jitter_ortho", [](App &app) { app.resize(500, 250); });
    struct Seen { double width = 0, height = 0, tx = NAN, ty = NAN; };
    std::vector<Seen> sizes;
    bool pending = false;
    for (const Call &c : calls) {
        if (c.name == "glOrtho")
            sizes.push_back({c.arg("right") - c.arg("left"), c.arg("top") - c.arg("bottom")});
        else if (c.name == "glClear")
            pending = c.text.find("GL_DEPTH_BUFFER_BIT") != std::string::npos;
        else if (pending && c.name == "glTranslatef" && !sizes.empty() && std::isnan(sizes.back().tx)) {
            sizes.back().tx = c.arg("x");
            sizes.back().ty = c.arg("y");
            pending = false;
        }
    }
    ASSERT_GE(sizes.size(), 2u);
    const Seen &start = sizes.front(), &wide = sizes.back();
    EXPECT_NEAR(start.width, 4.5, 1e-12);
    EXPECT_NEAR(start.tx, -0.0060267239, 5e-10);
    EXPECT_NEAR(start.ty, 0.0078359582, 5e-10);
    EXPECT_NEAR(start.tx / (start.width / 250), j8[0][0], 1e-6);   // the table's fraction
    EXPECT_NEAR(wide.width, 9.0, 1e-12);
    EXPECT_NEAR(wide.height, 4.5, 1e-12);
    EXPECT_NEAR(wide.tx, -0.0030133619, 5e-10);
    EXPECT_EQ(fixed(start.tx, 7), "-0.0060267");
    EXPECT_EQ(fixed(start.ty, 7), "0.0078360");
    EXPECT_EQ(fixed(wide.tx, 7), "-0.0030134");
    EXPECT_EQ(fixed(j8[0][0] / 2, 6), "-0.167409");
    EXPECT_NEAR(wide.tx / (wide.width / 500), j8[0][0] / 2, 1e-6);   // half of it
    EXPECT_NEAR(wide.ty / (wide.height / 250), j8[0][1], 1e-6);      // all of it
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 / 250 = 0.018 units");
    EXPECT_LESSON_SAYS("jitter_ortho", "(-0.0060267, 0.0078360)");
    EXPECT_LESSON_SAYS("jitter_ortho", "9 units across 500 pixels, still 0.018 units a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "4.5 x -0.334818 / 500 = -0.0030134 units, which is -0.167409 of a pixel");
    EXPECT_LESSON_SAYS("jitter_ortho", "half the table's -0.334818");
    EXPECT_LESSON_SAYS("jitter_ortho", "250 / 500");
    EXPECT_LESSON_SAYS("jitter_ortho", "entry 0, (-0.334818, 0.435331)");
    EXPECT_LESSON_SAYS("jitter_ortho", "In a 500 x 250 window the view volume is x -4.5..4.5");
}

// The wide-jitter experiment: ten times the offsets, in the start window, in pixels.
TEST(JitterOrthoLesson, TenTimesTheJitterSpreadsTheCopiesPixelsApart)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double far = 0, apart = 0, across = 0;
    int apartPair[2] = {0, 0}, acrossPair[2] = {0, 0};   // the entries of each widest pair, lower first
    for (int j = 0; j < JITTER_PASSES; j++) {
        far = std::max(far, 10 * (double)std::hypot(j8[j][0], j8[j][1]));
        for (int k = j + 1; k < JITTER_PASSES; k++) {
            double d = 10 * (double)std::hypot(j8[j][0] - j8[k][0], j8[j][1] - j8[k][1]);
            double x = 10 * (double)std::fabs(j8[j][0] - j8[k][0]);
            if (d > apart)
                apart = d, apartPair[0] = j, apartPair[1] = k;
            if (x > across)
                across = x, acrossPair[0] = j, acrossPair[1] = k;
        }
    }
    EXPECT_EQ(fixed(45.0 / 4.5, 0), "10");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten times the table's offsets");
    EXPECT_LESSON_SAYS("jitter_ortho", "in the start window up to " + fixed(far, 2) +
                                           " pixels from the centre, and the two copies farthest apart " +
                                           fixed(apart, 2) + " pixels apart");
    EXPECT_LESSON_SAYS("jitter_ortho", " pixels apart (entries " + std::to_string(apartPair[0]) + " and " +
                                           std::to_string(apartPair[1]) + "); along x alone the widest spread is " +
                                           fixed(across, 1) + " pixels (entries " + std::to_string(acrossPair[0]) +
                                           " and " + std::to_string(acrossPair[1]) + ")");
}

// Without the push and pop of each pass, pass k is moved by the sum of entries 0 to k: sums
// that stay within half a pixel along each axis and come back to zero after the eighth.
TEST(JitterOrthoLesson, WithoutThePushAndPopEachPassMovesByARunningSumThatEndsAtZero)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double sx = 0, sy = 0, most[2] = {0, 0};
    for (int j = 0; j < JITTER_PASSES; j++) {
        sx += j8[j][0], sy += j8[j][1];
        most[0] = std::max(most[0], std::fabs(sx));
        most[1] = std::max(most[1], std::fabs(sy));
    }
    EXPECT_LT(std::max(most[0], most[1]), 0.5);
    EXPECT_EQ(fixed(sx, 5), "0.00000");
    EXPECT_EQ(fixed(sy, 5), "0.00000");
    EXPECT_LESSON_SAYS("jitter_ortho", "up to " + fixed(most[0], 3) + " of a pixel across and " + fixed(most[1], 3) + " up");
}


// The passes of a program's first redraw in the test's window, each read back as the window
// shows it, and the running weighted sums after each, as the gallery's passes animation makes
// them (floats, each pass added at 1/8, returned clamped to the nearest level).
struct PassesAndSums {
    std::vector<std::vector<unsigned char>> alone, sums;
};

PassesAndSums passesAndSums(void (*drawPass)(int))
{
    PassesAndSums r;
    std::vector<float> sum(250 * 250 * 3, 0.0f);
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawPass(j);
        r.alone.push_back(readFront());
        std::vector<unsigned char> levels(sum.size());
        for (size_t i = 0; i < sum.size(); i++) {
            sum[i] += (1.0f / JITTER_PASSES) * (r.alone.back()[i] / 255.0f);
            levels[i] = (unsigned char)lrintf(std::min(1.0f, sum[i]) * 255.0f);
        }
        r.sums.push_back(levels);
    }
    return r;
}

double meanLevel(const std::vector<unsigned char> &px)
{
    double total = 0;
    for (unsigned char c : px)
        total += c;
    return total / (double)px.size();
}

// The pixels where two pictures differ in any channel.
int differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

std::string withCommas(int n)
{
    std::string digits = std::to_string(n), s;
    for (size_t k = 0; k < digits.size(); k++) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            s += ',';
        s += digits[k];
    }
    return s;
}

void perspPass(int j)
{
    persp::accPerspective(50.0, 1.0, 1.0, 15.0, j8[j][0], j8[j][1], 0.0, 0.0, 1.0);
    displayObjects(-5.0);
}

void orthoPass(int j)
{
    glPushMatrix();
    glTranslatef((GLfloat)(4.5 * (double)j8[j][0] / 250.0), (GLfloat)(4.5 * (double)j8[j][1] / 250.0), 0.0);
    displayObjects(0.0);
    glPopMatrix();
}

void startJitterOrtho()
{
    ensureWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    init();
    ortho::reshape(250, 250);
}

struct JitterCase {
    const char *program;
    void (*start)();
    void (*pass)(int);
    void (*display)();
};

void PrintTo(const JitterCase &c, std::ostream *os) { *os << c.program; }

class JitterLesson : public ::testing::TestWithParam<JitterCase> {};

// The passes animation is the running weighted sum: it brightens from the mean level of pass 0
// at 1/8 to the full picture; the single passes are each about as bright as the mean. The last
// sum is what the program returns with its sums in memory; on a GL with an accumulation buffer
// the buffer's return differs from it in the pixels the lesson counts.
TEST_P(JitterLesson, PassesSumsAndTheTwoReturns)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const JitterCase &c = GetParam();
    c.start();
    PassesAndSums p = c.pass == nullptr ? PassesAndSums{} : passesAndSums(c.pass);
    ASSERT_EQ(p.sums.size(), (size_t)JITTER_PASSES);
    double first = meanLevel(p.sums.front()), last = meanLevel(p.sums.back());
    EXPECT_NEAR(first, meanLevel(p.alone.front()) / 8, 0.5);
    EXPECT_LESSON_SAYS(c.program, "from a mean level of about " + fixed(first, 0) + " after pass 0 to " +
                                      fixed(last, 0) + " after all eight");
    for (const auto &a : p.alone)
        EXPECT_NEAR(meanLevel(a), last, 1.0);
    EXPECT_LESSON_SAYS(c.program, "each pass alone has a mean level of about " + fixed(last, 0));

    setenv("DEMO_ACCUM", "memory", 1);
    c.display();
    std::vector<unsigned char> memory = readFront();
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(differing(memory, p.sums.back()), 250 * 250 / 100) << "the sums in memory are the last running sum";
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (bits == 0 || version.find("Mesa 22.3") == std::string::npos) {
        EXPECT_LESSON_SAYS(c.program, "On Mesa 25 there is no accumulation buffer");
        return;   // the buffer's figures were measured on Mesa 22.3's
    }
    c.display();
    int n = differing(readFront(), memory);
    EXPECT_GT(n, 1000);
    // The lesson shows the two side by side: the gallery's start picture and its buffer picture,
    // which differ in those pixels.
    demo::Image start, buffer;
    std::string gallery = demo::sourceDir() + "/docs/gallery/" + c.program;
    ASSERT_TRUE(start.load(gallery + "-start.png"));
    ASSERT_TRUE(buffer.load(gallery + "-buffer.png"));
    EXPECT_EQ(buffer.diff(start, 0), n);
    EXPECT_LESSON_SAYS(c.program, "right: Mesa 22.3's accumulation buffer, which `./demos run` uses on Debian 12");
    EXPECT_LESSON_SAYS(c.program, "differs from the sums in memory in " + withCommas(n) + " of its 62,500 pixels");
}

void perspDisplay() { persp::display(); }
void orthoDisplay() { ortho::display(); }

INSTANTIATE_TEST_SUITE_P(Programs, JitterLesson, ::testing::Values(
    JitterCase{"jitter_persp", startJitterPersp, perspPass, perspDisplay},
    JitterCase{"jitter_ortho", startJitterOrtho, orthoPass, orthoDisplay}),
    [](const ::testing::TestParamInfo<JitterCase> &i) { return std::string(i.param.program); });

// board_pick without the glPushName(0): the first glLoadName finds the stack empty, which is
// an error, and names nothing; each record then holds the row alone, which processHits takes
// for the column. A press in the top square of the middle column steps the bottom-right one.
TEST(BoardPickLesson, WithoutThePushTheRecordHoldsTheRowAloneAndStepsAnotherSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    board::init();
    board::reshape(100, 100);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint buf[512];
    enterSelection(buf, 512, false);   // no glPushName(0), as the experiment leaves it out
    boardPickView(50, 100 - 16);
    board::drawSquares(GL_SELECT);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    GLint hits = leaveBoardPick();
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[3], 2u) << "the row of the square pressed";
    board::processHits(hits, buf);
    EXPECT_EQ(board::board[2][0], 1);
    EXPECT_EQ(board::board[1][2], 0);
    EXPECT_LESSON_SAYS("board_pick", "steps the bottom square of the last column (column 2, row 0) instead");

    // A push without its pop: each pick starts from glInitNames, so the stack reaches the 0 and
    // one row for each of the nine squares, inside the depth GL allows.
    GLint most = 0;
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &most);
    EXPECT_GE(most, 64);
    EXPECT_LESSON_SAYS("board_pick", "the stack would reach only " + std::to_string(1 + 3 * 3) +
                                         " entries (the 0, then the 9 squares' rows), well inside the 64 that GL allows at least");
}

// The corner picture: after the press in the centre, the press at (33, 67) steps the bottom
// left four squares, so the centre square's blue has stepped twice; the gallery shows the same.
// Each square's colour is (column / 3, row / 3, state / 3).
TEST(BoardPickLesson, ThePressWhereFourSquaresMeetStepsTheBottomLeftFour)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "board_pick");
    demo::Image start = app.settled();
    app.click(1, 50, 50);
    demo::Image centre = app.waitChange(start);
    app.click(1, 33, 67);
    demo::Image corner = app.waitChange(centre);
    const int steps[3][3] = {{1, 1, 0}, {1, 2, 0}, {0, 0, 0}};   // [column][row]
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            SCOPED_TRACE("column " + std::to_string(i) + ", row " + std::to_string(j));
            int x = (int)((i + 0.5) * 100 / 3), y = 99 - (int)((j + 0.5) * 100 / 3);
            EXPECT_TRUE(demo::colourAt(corner, x, y, demo::Rgb{255 * i / 3, 255 * j / 3, 255 * steps[i][j] / 3}, 2));
        }
    demo::Image gallery;
    ASSERT_TRUE(gallery.load(demo::sourceDir() + "/docs/gallery/board_pick-corner.png"));
    EXPECT_TRUE(demo::samePicture(gallery, corner, demo::kExact));
    EXPECT_NEAR(100 / 3.0 - 33, 1 / 3.0, 0.005);
    EXPECT_LESSON_SAYS("board_pick", "the bottom left four squares have their blue stepped, the centre one twice");
    EXPECT_LESSON_SAYS("board_pick", "steps all four, the bottom left ones: window y is 100 - 67 = 33, a third of a pixel below the "
                                     "line between the bottom two rows at " + fixed(100 / 3.0, 2) +
                                     ", and x 33 a third of a pixel left of the line between the first two columns");
    demo::expectCleanEscape(app);
}

// The presses animation is at the window's own size, where the pictures are magnified.
TEST(BoardPickLesson, ThePressesAnimationIsAtTheWindowsOwnSize)
{
    const demo::Program &p = demo::program("board_pick");
    std::string webp = demo::readFile(demo::sourceDir() + "/docs/gallery/board_pick-presses.webp");
    ASSERT_GE(webp.size(), 30u);
    ASSERT_EQ(webp.substr(12, 4), "VP8X") << "an animated WebP starts with its canvas size";
    auto u24 = [&](size_t at) { return 1 + ((unsigned char)webp[at] | (unsigned char)webp[at + 1] << 8 | (unsigned char)webp[at + 2] << 16); };
    EXPECT_EQ(u24(24), p.width);
    EXPECT_EQ(u24(27), p.height);
    EXPECT_GT(p.magnify, 1);
    EXPECT_LESSON_SAYS("board_pick", "shown " + std::to_string(p.magnify) + " times as large");
    EXPECT_LESSON_SAYS("board_pick", "The presses animation at the end of this section is shown at its own size, " +
                                         std::to_string(p.width) + " x " + std::to_string(p.height));
}

// The no-push-name experiment's error: the driver that ./demos shows a press with (demo_shot)
// starts the program with MESA_DEBUG=1, and Mesa names the error; run without that setting,
// Mesa says nothing, though the report is the same.
TEST(BoardPickLesson, MesaNamesTheErrorOnlyWithMesaDebugSet)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // As Mesa 22.3 writes it, and as the page quotes it; Mesa 25 writes "Mesa: error: " first.
    const std::string error = std::string(demo::kMesaUserError) + "GL_INVALID_OPERATION in glLoadName";
    const std::string error25 = demo::kMesa25Error + error.substr(strlen(demo::kMesaUserError));
    EXPECT_LESSON_SAYS("board_pick", "Mesa 25 writes `" + std::string(demo::kMesa25Error, strlen(demo::kMesa25Error) - 1) + "` in place of `" +
                                      std::string(demo::kMesaUserError, strlen(demo::kMesaUserError) - 1) + "`");
    for (bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "run by itself" : "as demo_shot runs it");
        demo::Options o;
        o.executable = demo::experimentPath("board_pick", "no-push-name");
        if (bare)
            o.launcher = {"env", "-u", "MESA_DEBUG"};
        START(app, "board_pick", o);
        app.click(1, 50, 16);
        ASSERT_TRUE(app.waitOutput([](const std::string &out) { return out.find("names are 2") != std::string::npos; }))
            << "output: " << app.output();
        if (bare) {
            demo::expectCleanEscape(app);
        } else {
            EXPECT_TRUE(app.errors().find(error) != std::string::npos || app.errors().find(error25) != std::string::npos)
                << "standard error: " << app.errors();
        }
    }
    EXPECT_LESSON_SAYS("board_pick", "The command above also writes `" + error + "` to standard error");
    EXPECT_LESSON_SAYS("board_pick", "which starts the program with `MESA_DEBUG=1`");
    EXPECT_LESSON_SAYS("board_pick", "the program gets no such setting, and Mesa says nothing of the error unless `MESA_DEBUG` is set");
}

// The second question: a press at (66, 33) lies near both lines between squares.
TEST(BoardPickLesson, APressNearBothLinesIsWithinTheBoxOfEach)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    double line = 2 * 100 / 3.0;
    EXPECT_EQ(fixed(line, 2), "66.67");
    EXPECT_LT(line - 66, 2.5);
    EXPECT_LT(100 - 33 - line, 2.5);
    EXPECT_LESSON_SAYS("board_pick", "Window x 66 is " + fixed(line - 66, 2) + " pixels left of the column line at " +
                                         fixed(line, 2) + ", and window y 100 - 33 = 67 is " + fixed(100 - 33 - line, 2) +
                                         " above the row line at " + fixed(line, 2));
}


// The no-push-pop experiment, run: its picture differs from the unchanged program's in a few
// pixels at the edges, and an expose draws it again unchanged (it does not drift).
TEST(JitterOrthoLesson, WithoutThePushAndPopThePictureDiffersSlightlyAndDoesNotDrift)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options memory;
    memory.env = {"DEMO_ACCUM=memory"};
    demo::Image unchanged;
    {
        START(app, "jitter_ortho", memory);
        unchanged = app.settled();
    }
    demo::Options o = memory;
    o.executable = demo::experimentPath("jitter_ortho", "no-push-pop");
    START(app, "jitter_ortho", o);
    demo::Image first = app.settled();
    int differ = first.diff(unchanged, 0), far = first.diff(unchanged, 20), most = 0;
    for (int y = 0; y < first.height; y++)
        for (int x = 0; x < first.width; x++)
            most = std::max(most, demo::channelDifference(first.at(x, y), unchanged.at(x, y)));
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, first.width * first.height / 10) << "a tenth of the picture at most";
    std::string measured = withCommas(differ) + " of its 62,500 pixels (" +
                           fixed(100.0 * differ / (first.width * first.height), 0) + " %), " + withCommas(far) +
                           " of them by more than 20 levels, by at most " + std::to_string(most);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from the unchanged one in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "differs from it in " + measured);
    EXPECT_LESSON_SAYS("jitter_ortho", "soft edges too, " + withCommas(differ) + " pixels shaded differently");
    // Each expose first fills the window, so the redraw that follows shows as a change. The
    // matrix comes back to where it began but for float rounding: the redraws may differ from
    // the first in a pixel or two, never by a drift of the picture.
    const demo::Rgb fill{1, 2, 3};   // a colour jitter_ortho never draws
    int last = -1;
    for (int i = 0; i < 10; i++) {
        app.fill(fill, true);
        demo::Image again = app.waitPicture([&](const demo::Image &img) { return img.count([&](demo::Rgb p) { return p == fill; }) == 0; },
                                            "a redraw over the filled window");
        last = again.diff(first, 0);
        EXPECT_LE(last, 5) << "expose " << i + 1;
        if (i == 0) {
            EXPECT_EQ(last, 0) << "the first expose draws the same picture";
        }
    }
    EXPECT_LESSON_SAYS("jitter_ortho", "the expose draws the same picture again");
    EXPECT_LESSON_SAYS("jitter_ortho", "ten exposes later the picture differs from its first in " + std::to_string(last) +
                                           (last == 1 ? " pixel" : " pixels"));
}

// In a 500 x 250 window only the shift across is halved: the centre of the wide picture differs
// from the start picture at edges, its steps across sharpen more than its steps up, and a
// horizontal edge, which the shift across slides along itself, is smoothed as before.
TEST(JitterOrthoLesson, TheWideWindowHalvesTheShiftAcrossSoSteepEdgesAreSmoothedLess)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::string gallery = demo::sourceDir() + "/docs/gallery/jitter_ortho-";
    demo::Image start, wide;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    ASSERT_TRUE(wide.load(gallery + "wide.png"));
    ASSERT_EQ(wide.width, 2 * start.width);
    ASSERT_EQ(wide.height, start.height);
    const int side = (wide.width - start.width) / 2;
    EXPECT_EQ(wide.crop(0, 0, side, wide.height).count([](demo::Rgb p) { return p != demo::Rgb{0, 0, 0}; }), 0);
    demo::Image centre = wide.crop(side, 0, start.width, start.height);
    int differ = centre.diff(start, 0), far = centre.diff(start, 20);
    EXPECT_GT(differ, 1000);
    auto sum = [](const demo::Image &img, int x, int y) { demo::Rgb p = img.at(x, y); return p.r + p.g + p.b; };
    // Edges of the start picture that run exactly level or exactly upright, and how many of
    // their pixels the wide picture changes.
    int level = 0, levelChanged = 0, upright = 0, uprightChanged = 0;
    for (int y = 1; y + 1 < start.height; y++)
        for (int x = 1; x + 1 < start.width; x++) {
            int gx = sum(start, x + 1, y) - sum(start, x - 1, y), gy = sum(start, x, y + 1) - sum(start, x, y - 1);
            bool changed = centre.at(x, y) != start.at(x, y);
            if (gx == 0 && std::abs(gy) >= 60)
                level++, levelChanged += changed;
            if (gy == 0 && std::abs(gx) >= 60)
                upright++, uprightChanged += changed;
        }
    ASSERT_GT(level, 100);
    ASSERT_GT(upright, 100);
    EXPECT_LT(levelChanged * 50, level) << levelChanged << " of " << level << " level edge pixels changed";
    EXPECT_GT(uprightChanged * 10, upright) << uprightChanged << " of " << upright << " upright edge pixels changed";
    // Less smoothing is sharper steps: the squared steps between neighbours grow, across more.
    auto steps = [](const demo::Image &img, int dx, int dy) {
        double total = 0;
        for (int y = 0; y + dy < img.height; y++)
            for (int x = 0; x + dx < img.width; x++)
                for (int c = 0; c < 3; c++) {
                    double d = img.at(x + dx, y + dy)[c] - img.at(x, y)[c];
                    total += d * d;
                }
        return total;
    };
    double across = steps(centre, 1, 0) / steps(start, 1, 0), up = steps(centre, 0, 1) / steps(start, 0, 1);
    EXPECT_GT(across, 1.05);
    EXPECT_GT(across, up);
    std::string measured = "the centre differs from the start picture in " + withCommas(differ) + " pixels";
    EXPECT_LESSON_SAYS("jitter_ortho", measured + ", " + withCommas(far) + " of them by more than 20 [levels]");
    std::string caption;
    for (const demo::Picture &p : demo::program("jitter_ortho").pictures)
        if (p.state == "wide")
            caption = p.caption;
    EXPECT_NE(caption.find(measured), std::string::npos) << "programs.txt: " << caption;
    EXPECT_NE(caption.find("the steep edges less smooth"), std::string::npos) << "programs.txt: " << caption;
    EXPECT_LESSON_SAYS("jitter_ortho", "its steep edges are a little less smooth than in the start picture");
    EXPECT_LESSON_SAYS("jitter_ortho", "A horizontal edge, which the shift across only slides along itself, is smoothed as before");
}

// The experiments' commands in the lessons add --accum memory, and so give the pictures shown
// on every GL. Without it Debian 12's accumulation buffer gives another picture, except for a
// single pass at weight 1, which it returns unchanged.
struct TryCase {
    const char *program, *experiment;
    std::string phrase;   // before the count of pixels that differ; empty: the same picture
};

void PrintTo(const TryCase &c, std::ostream *os) { *os << c.program << "-" << c.experiment; }

class JitterTry : public ::testing::TestWithParam<TryCase> {};

TEST_P(JitterTry, WithTheSumsInMemoryTheVariantGivesThePictureShown)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const TryCase &c = GetParam();
    demo::Image shown;
    ASSERT_TRUE(shown.load(demo::sourceDir() + "/docs/gallery/" + c.program + "-try-" + c.experiment + ".png"));
    demo::Options o;
    o.executable = demo::experimentPath(c.program, c.experiment);
    o.env = {"DEMO_ACCUM=memory"};
    {
        START(app, c.program, o);
        EXPECT_TRUE(demo::samePicture(app.settled(), shown, demo::kExact));
    }
    EXPECT_LESSON_SAYS(c.program, std::string("./demos try ") + c.program + " " + c.experiment + " --accum memory");
    ensureWindow();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits == 0 || std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") == std::string::npos)
        return;   // the sums in memory are all this GL has, checked above
    o.env.clear();
    START(app, c.program, o);
    int n = app.settled().diff(shown, 0);
    if (c.phrase.empty()) {
        EXPECT_EQ(n, 0);
    } else {
        EXPECT_GT(n, 0);
        EXPECT_LESSON_SAYS(c.program, c.phrase + withCommas(n));
    }
}

INSTANTIATE_TEST_SUITE_P(Experiments, JitterTry, ::testing::Values(
    TryCase{"jitter_persp", "one-pass", ""},
    TryCase{"jitter_persp", "depth-of-field", "on Debian 12 depth-of-field differs from its picture here in "},
    TryCase{"jitter_ortho", "wide-jitter", "on Debian 12 wide-jitter differs from its picture here in "},
    TryCase{"jitter_ortho", "no-push-pop", "and no-push-pop in "}),
    [](const ::testing::TestParamInfo<TryCase> &i) {
        std::string n = std::string(i.param.program) + "_" + i.param.experiment;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });


// A pointer position is a pixel corner: pixel (150, 100) is cyan and the one left of it yellow,
// so the 1 x 1 box at (150, 100), which straddles them, reports both (the pick-1x1 report).
TEST(OverlapPickLesson, ThePixelAtTheCornerIsCyanAndTheOneLeftOfItYellow)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    START(app, "overlap_pick");
    demo::Image img = app.settled();
    EXPECT_TRUE(demo::colourAt(img, 150, 100, demo::Rgb{0, 255, 255}));
    EXPECT_TRUE(demo::colourAt(img, 149, 100, demo::Rgb{255, 255, 0}));
    EXPECT_LESSON_SAYS("overlap_pick", "Pixel (150, 100) is cyan, the first column right of yellow, whose last column is 149");
    EXPECT_LESSON_SAYS("overlap_pick", "a 1 x 1 box at (150, 100) spans window x 149.5 to 150.5 and still catches yellow");
    demo::expectCleanEscape(app);
}


// Selection draws nothing: each overlap_pick experiment's picture, after its press, is the start
// picture, as the lesson says before showing their reports instead.
TEST(OverlapPickLesson, EveryExperimentsPictureIsTheStartPicture)
{
    std::string gallery = demo::sourceDir() + "/docs/gallery/overlap_pick-";
    demo::Image start;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    for (const demo::Experiment &e : demo::program("overlap_pick").experiments) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(e.actions.find("click 1 "), std::string::npos) << "the picture is taken after a press";
        demo::Image img;
        ASSERT_TRUE(img.load(gallery + "try-" + e.name + ".png"));
        EXPECT_TRUE(demo::samePicture(img, start, demo::kExact));
    }
    EXPECT_LESSON_SAYS("overlap_pick", "Selection draws nothing, so the picture of each of these variants is the start picture");
}

} // namespace
