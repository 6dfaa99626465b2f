// docs/lessons/board_pick.md, checked: each figure and rule the page states, measured from the program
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
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/gallery.h"
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"

// The program's source, in a namespace of its own (the headers it includes are already in, so
// only its functions and state land there).
namespace board {
#include "../../selection/board_pick.cpp"
}
// Its drawing again without its pops: each square's row pushed and left there.
namespace board_unpopped {
#define glPopName() ((void)0)
#include "../../selection/board_pick.cpp"
#undef glPopName
}

#include "lesson_selection_accum.h"
#include "lesson_picks.h"

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;
using demo::Rgb;
using demo::num;

namespace {

std::string animationCaption(const std::string &program, const std::string &name)
{
    for (const demo::Animation &a : demo::program(program).animations)
        if (a.name == name)
            return a.caption;
    ADD_FAILURE() << program << " has no animation " << name;
    return "";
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

// ---- Before you start

// A real pick at (50, 50), traced: between glRenderMode(GL_SELECT) and glRenderMode(GL_RENDER)
// the name calls of the diagram, three glLoadName, the push of 0 and nine of rows, nine pops;
// the record printed names the centre square.
TEST(BoardPickRules, ATracedPickMakesTheDiagramsNameCalls)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    std::string printed;
    std::vector<demo::Call> calls = demo::traceRun("board_pick", [&](demo::App &app) {
        app.settled();
        app.click(1, 50, 50);
        app.waitOutput([](const std::string &o) { return o.find("names are") != std::string::npos; });
        printed = app.output();
    });
    int loads = 0, pushes = 0, pops = 0;
    bool selecting = false, picked = false;
    for (const demo::Call &c : calls) {
        if (c.name == "glRenderMode") {
            selecting = c.text.find("GL_SELECT") != std::string::npos;
            picked = picked || selecting;
        }
        if (!selecting)
            continue;
        loads += c.name == "glLoadName";
        pushes += c.name == "glPushName";
        pops += c.name == "glPopName";
    }
    EXPECT_TRUE(picked);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(pushes, 10) << "the 0 after glInitNames, and a row for each square";
    EXPECT_EQ(pops, 9);
    EXPECT_NE(printed.find("names are 1 1 "), std::string::npos) << printed;
    EXPECT_LESSON_SAYS("board_pick", "The diagram follows the name calls of a real pick at (50, 50), read from a trace of the program (a "
                                     "log of every GL call it made, recorded with apitrace), and marks the record it printed.");
}

// ---- The maths

// The hit records of one pick of board_pick's 100 x 100 board with a 5 x 5 box at window point
// (x, y) (from the bottom left), drawn by `draw` as the program enters selection; each record
// its words. depthInside, where given, gets the name stack's depth at the end of the drawing.
std::vector<std::vector<GLuint>> boardPickRecords(double x, double y, void (*draw)(GLenum), GLint *depthInside = nullptr)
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

// Without the pops, each glLoadName replaces the top entry, which is the last row pushed for the
// column before: the stack ends at ten entries, and the top-right square's record, closed when
// selection ends, names them all.
TEST(BoardPickMends, WithoutThePopsEachColumnsNameReplacesTheRowBefore)
{
    SKIP_OFF_THE_MEASURED_GL();
    GLint depth = 0;
    // GLUT's (83, 16) in the 100-pixel window: the top square of the last column.
    std::vector<std::vector<GLuint>> records = boardPickRecords(83, 100 - 16, board_unpopped::drawSquares, &depth);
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
    records = boardPickRecords(83, 100 - 16, board::drawSquares);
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
            counts.insert(boardPickRecords(x, y, board::drawSquares).size());
    EXPECT_EQ(counts, (std::set<size_t>{1, 2, 4}));
    const double square = 100.0 / 3.0, box = 5.0;
    EXPECT_LT(box, square);
    EXPECT_LESSON_SAYS("board_pick", "A box whose sides run along the pixel rows and columns, and which is narrower than a square (" +
                                         demo::fixed(box, 0) + " pixels against about " + demo::fixed(square, 0) +
                                         "), cannot touch three squares without touching the fourth");
}

// board_pick's name calls, by its own drawSquares in selection mode over the whole board: nine
// records of two names each, column then row, at the depth word of z = 0; without the rows'
// pushes and pops one record a column; without the push after glInitNames every glLoadName an
// error that names nothing; pushes without pops piling up to 10 entries; and glRecti's squares.
TEST(BoardPickRules, TheNameCallsMakeTheRecords)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    auto select = [](bool pushZero, const std::function<void()> &draw) {
        glViewport(0, 0, 250, 250);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLuint buffer[512];
        enterSelection(buffer, 512, pushZero);
        gluOrtho2D(0.0, 3.0, 0.0, 3.0);
        glMatrixMode(GL_MODELVIEW);
        draw();
        GLint hits = glRenderMode(GL_RENDER);
        std::vector<std::vector<GLuint>> records;
        for (GLuint *p = buffer; hits-- > 0; p += 3 + p[0])
            records.push_back(std::vector<GLuint>(p, p + 3 + p[0]));
        return records;
    };
    const GLuint half = 2147483648u;   // window depth 1/2
    std::vector<std::vector<GLuint>> all = select(true, [] { board::drawSquares(GL_SELECT); });
    std::vector<std::vector<GLuint>> expected;
    for (GLuint i = 0; i < 3; i++)
        for (GLuint j = 0; j < 3; j++)
            expected.push_back({2, half, half, i, j});
    EXPECT_EQ(all, expected) << "a record for each square, closed by its glPopName";
    std::vector<std::vector<GLuint>> columns = select(true, [] {
        for (GLuint i = 0; i < 3; i++) {
            glLoadName(i);
            for (GLint j = 0; j < 3; j++)
                glRecti(i, j, i + 1, j + 1);
        }
    });
    EXPECT_EQ(columns, (std::vector<std::vector<GLuint>>{{1, half, half, 0}, {1, half, half, 1}, {1, half, half, 2}}));
    while (glGetError() != GL_NO_ERROR) {
    }
    GLenum loadError = GL_NO_ERROR;
    std::vector<std::vector<GLuint>> rows = select(false, [&] {
        glLoadName(0);
        loadError = glGetError();
        board::drawSquares(GL_SELECT);
        while (glGetError() != GL_NO_ERROR) {
        }
    });
    EXPECT_EQ(loadError, (GLenum)GL_INVALID_OPERATION) << "glLoadName on an empty stack";
    ASSERT_EQ(rows.size(), 9u);
    for (size_t k = 0; k < rows.size(); k++)
        EXPECT_EQ(rows[k], (std::vector<GLuint>{1, half, half, (GLuint)(k % 3)})) << "the row alone";
    GLint depth = 0, most = 0;
    select(true, [&] {
        for (GLuint i = 0; i < 3; i++) {
            glLoadName(i);
            for (GLuint j = 0; j < 3; j++)
                glPushName(j);
        }
        glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    });
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &most);
    EXPECT_EQ(depth, 10) << "the 0, then the nine rows";
    EXPECT_GE(most, 64);
    EXPECT_EQ(demo::readFile(demo::sourceDir() + "/selection/board_pick.cpp").find("glGetError"), std::string::npos);
    // glRecti(i, j, i + 1, j + 1): the unit square of column i and row j, in its colour.
    board::init();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 3.0, 0.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    board::drawSquares(GL_RENDER);
    const std::vector<unsigned char> px = readFront();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const int x = i * 250 / 3 + 41, y = j * 250 / 3 + 41;   // GL's rows from the bottom
            EXPECT_NEAR(px[3 * (y * 250 + x)], 255 * i / 3.0, 1) << "square " << i << ", " << j;
            EXPECT_NEAR(px[3 * (y * 250 + x) + 1], 255 * j / 3.0, 1) << "square " << i << ", " << j;
        }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_LESSON_SAYS("board_pick", "Column i is set with `glLoadName(i)`, which replaces the top entry: at that moment the stack "
                                     "holds one entry, the 0 that `pickSquares` pushed after `glInitNames` (or the column before), "
                                     "since each row pushed above it has been popped again. Row j is pushed above it with "
                                     "`glPushName(j)` and popped after the square.");
    EXPECT_LESSON_SAYS("board_pick", "The `glPopName` after each square is a change of the name stack, so it closes the record of that "
                                     "square if the square was hit.");
    EXPECT_LESSON_SAYS("board_pick", "`gluOrtho2D` (an [orthographic](glossary.md#orthographic-and-perspective) view) sets near -1 and "
                                     "far 1, and the squares lie at z = 0: window depth (0 - (-1)) / (1 - (-1)) = 1/2, the "
                                     "[depth word](glossary.md#depth-word) 2147483648, printed as 1 after the program's division by "
                                     "2^31.");
    EXPECT_LESSON_SAYS("board_pick", "`glRecti(x1, y1, x2, y2)` draws a filled rectangle from corner (x1, y1) to the opposite corner "
                                     "(x2, y2), so `glRecti(i, j, i + 1, j + 1)` is the unit square of column i and row j.");
    EXPECT_LESSON_SAYS("board_pick", "Without the pops, the only name change inside a column is the next column's `glLoadName`, so one "
                                     "record covers every square of the column that was hit.");
    EXPECT_LESSON_SAYS("board_pick", "The name stack is then empty when `drawSquares` calls `glLoadName(i)`, and `glLoadName` on an "
                                     "empty stack is the error GL_INVALID_OPERATION: it names nothing.");
    EXPECT_LESSON_SAYS("board_pick", "`glLoadName` and `glPopName` need an entry on the stack: without the `glPushName(0)` after "
                                     "`glInitNames` every `glLoadName` is an error and names nothing (the no-push-name experiment).");
    EXPECT_LESSON_SAYS("board_pick", "GL reports the error only through `glGetError`, which this program does not call;");
    EXPECT_LESSON_SAYS("board_pick", "Each pick starts again from `glInitNames`, so here the stack would reach only 10 entries, well "
                                     "inside the 64 that GL allows at least.");
}

// A press at (50, 50) and the pick-1x1 variant's press at (50, 65), traced: the board the
// program draws, the entry it pushes, its window and view, and the pick regions' size and reach.
TEST(BoardPickLesson, TheTraceOfAPressGivesTheBoardTheViewAndTheRegion)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    auto traced = [](const std::string &experiment, int x, int y) {
        demo::Options o;
        if (!experiment.empty())
            o.executable = demo::experimentPath("board_pick", experiment);
        return demo::traceRun("board_pick", [&](App &app) {
            app.click(1, x, y);
            EXPECT_TRUE(app.waitOutput(wholeReport)) << experiment << ": no whole report; output: " << app.output();
        }, o);
    };
    const std::vector<Call> calls = traced("", 50, 50), variant = traced("pick-1x1", 50, 65);
    int columns = 0, rows = 0;
    for (const Call &c : demo::callsNamed(calls, "glRecti")) {
        columns = std::max(columns, (int)c.arg("x2"));
        rows = std::max(rows, (int)c.arg("y2"));
    }
    EXPECT_LESSON_SAYS("board_pick", "A " + std::to_string(columns) + " x " + std::to_string(rows) +
                                         " board; a left press picks the squares under the pointer");
    // The entry pushed right after glInitNames.
    auto init = std::find_if(calls.begin(), calls.end(), [](const Call &c) { return c.name == "glInitNames"; });
    ASSERT_NE(init, calls.end());
    ASSERT_NE(init + 1, calls.end());
    ASSERT_EQ((init + 1)->name, "glPushName");
    EXPECT_LESSON_SAYS("board_pick", "the " + num((init + 1)->arg("name"), 6) + " that `pickSquares` pushed after `glInitNames`");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "no-push-name"), "no glPushName(" + num((init + 1)->arg("name"), 6) + "):");
    EXPECT_LESSON_SAYS("board_pick", "The diagram follows the name calls of a real pick at " + said(50, 50) + ", read from a trace of the program");
    // The window and the view.
    ASSERT_FALSE(demo::callsNamed(calls, "glViewport").empty());
    ASSERT_FALSE(demo::callsNamed(calls, "glOrtho").empty());
    const Call vp = demo::callsNamed(calls, "glViewport").back(), o = demo::callsNamed(calls, "glOrtho").back();
    const double w = vp.arg("width"), h = vp.arg("height");
    EXPECT_EQ(o.arg("zNear"), -1.0);
    EXPECT_EQ(o.arg("zFar"), 1.0);
    // The regions: the size from the scale, the reach from where the clip range's edge lies.
    auto region = [&](const std::vector<Call> &c, int x) {
        std::vector<Call> sc, tr;
        for (const Call &k : c) {
            if (k.name.compare(0, 7, "glScale") == 0)
                sc.push_back(k);
            if (k.name.compare(0, 11, "glTranslate") == 0)
                tr.push_back(k);
        }
        EXPECT_EQ(sc.size(), 1u);
        EXPECT_EQ(tr.size(), 1u);
        if (sc.empty() || tr.empty())
            return std::make_pair(0.0, 0.0);
        const double edge = ((-1 - tr[0].arg("x")) / sc[0].arg("x") + 1) * w / 2;
        return std::make_pair(w / sc[0].arg("x"), x - edge);
    };
    const auto five = region(calls, 50), one = region(variant, 50);
    const std::string r5 = num(five.first, 6), r1 = num(one.first, 6);
    EXPECT_EQ(one.second, 0.5);
    EXPECT_LESSON_SAYS("board_pick", "The board fills the " + num(w, 6) + " x " + num(h, 6) + " window, so a square is about " +
                                         num(std::floor(w / columns), 6) + " pixels wide, and the pick box is " + r5 + " x " + r5 + " pixels");
    EXPECT_LESSON_SAYS("board_pick", "the [view volume](glossary.md#view-volume-and-clipping) stays " + num(o.arg("left"), 6) + " to " +
                                         num(o.arg("right"), 6) + "), so its lines lie at thirds of");
    EXPECT_EQ(o.arg("right") - o.arg("left"), columns);
    EXPECT_LESSON_SAYS("board_pick", "The " + r5 + " x " + r5 + " box at pointer x reaches " + num(five.second, 6) +
                                         " pixels left and right of it, a " + r1 + " x " + r1 + " box half a pixel");
    EXPECT_LESSON_SAYS("board_pick", "The " + r5 + " x " + r5 + " box reaches across that line, the " + r1 + " x " + r1 + " box does not");
    EXPECT_LESSON_SAYS("board_pick", "both within " + num(five.second, 6) + " pixels:");
}

// The no-row-name experiment: a record that holds the column alone steps row 0 of it, since
// processHits keeps the row it starts from.
TEST(BoardPickLesson, ARecordWithTheColumnAloneStepsTheBottomSquare)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    ensureWindow();
    board::init();
    board::reshape(100, 100);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    GLuint buf[512];
    enterSelection(buf, 512);
    boardPickView(50, 50);   // the press in the centre that the lesson's command gives
    EXPECT_LESSON_SAYS("board_pick", "./demos try board_pick no-row-name click 1 50 50 # a press in the centre");
    glLoadName(1);
    glRecti(1, 1, 2, 2);   // the centre square, named by its column only
    GLint hits = leaveBoardPick();
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[1], 2147483648u);   // z = 0 under gluOrtho2D: window depth 1/2
    EXPECT_EQ(printedDepth(buf[1]), "1");
    EXPECT_LESSON_SAYS("board_pick", "(0 - (-1)) / (1 - (-1)) = 1/2, the [depth word](glossary.md#depth-word) 2147483648, printed as 1");
    // The view's near and far (as glOrtho's arguments), and the squares' z from the depth word.
    const double zNear = -(-1 - m[14]) / m[10], zFar = -(1 - m[14]) / m[10];
    const double z = std::round((2 * (buf[1] / 4294967295.0) - 1 - m[14]) / m[10] * 1e6) / 1e6;
    const double divisor = buf[1] / std::stod(printedDepth(buf[1]));
    EXPECT_LESSON_SAYS("board_pick", "view) sets near " + num(zNear, 6) + " and far " + num(zFar, 6) + ", and the squares lie at z = " + num(z, 6) +
                                         ": window depth");
    EXPECT_LESSON_SAYS("board_pick", "printed as " + printedDepth(buf[1]) + " after the program's division by 2^" +
                                         num(std::log2(divisor), 6) + ".");
    board::processHits(hits, buf);
    EXPECT_EQ(board::board[1][0], 1);
    EXPECT_EQ(board::board[1][1], 0);
    EXPECT_LESSON_SAYS("board_pick", "the bottom square of the middle column steps, not the centre");
    int kept = -1;
    for (int j = 0; j < 3; j++)
        if (board::board[1][j] == 1)
            kept = j;
    EXPECT_LESSON_SAYS("board_pick", "`processHits` keeps the row it starts from, " + std::to_string(kept) + ".");

    // The unchanged drawing: a record of five words, the count 2, z1, z2, the column and the row.
    board::init();
    EXPECT_EQ(boardPick(100, 50, 50, 5.0), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_NEAR(100 / 3.0, 33, 0.5);
    EXPECT_LESSON_SAYS("board_pick", "its record is five words: the count 2, z1, z2, i and j");
    EXPECT_LESSON_SAYS("board_pick", "a square is about 33 pixels wide, and the pick box is 5 x 5 pixels");

    // Three presses on the top left square, each a record of its column and row, as the
    // presses animation ends: its blue state steps round and comes back.
    board::init();
    std::string steps = std::to_string(board::board[0][2]);
    for (int k = 0; k < 3; k++) {
        GLuint record[5] = {2, 2147483648u, 2147483648u, 0, 2};
        board::processHits(1, record);
        steps += (k < 2 ? ", " : " and back to ") + std::to_string(board::board[0][2]);
    }
    EXPECT_CAPTION_SAYS(animationCaption("board_pick", "presses"), "three times the top left square, whose blue steps " + steps);
}

// ---- Pictures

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
    const demo::Rgb before = start.at(50, 50), after = centre.at(50, 50);
    EXPECT_EQ(after.r, after.b);
    EXPECT_EQ(after.g, after.b);
    EXPECT_LESSON_SAYS("board_pick", "After a press at " + said(50, 50) + ", inside the centre square, its blue steps from " +
                                         num(before.b / 255.0, 6) + " to 1/" + num(std::round(255.0 / after.b), 6) + " and it turns grey");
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

INSTANTIATE_TEST_SUITE_P(Presses, ColourIdPick, ::testing::Values(
    ColourIdCase{"boardCorner", "board_pick", 33, 67, demo::Rgb{255 * 1 / 3, 0, 0}, 4, "a press at ",
                 ", where selection steps four squares, would step only the bottom square of the middle column"}),
    [](const ::testing::TestParamInfo<ColourIdCase> &i) { return std::string(i.param.id); });

// ---- Experiments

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
    board::reshape(104, 100);
    GLint wide[4];
    glGetIntegerv(GL_VIEWPORT, wide);
    EXPECT_LESSON_SAYS("board_pick", "because the window is still " + std::to_string(wide[3]) + " pixels tall: in a " +
                                         std::to_string(wide[2]) + " x " + std::to_string(wide[3]) + " window");
    EXPECT_LESSON_SAYS("board_pick", "In the 100-pixel window the line between the first two columns lies at x = 100 / 3 = 33.33");
    EXPECT_LESSON_SAYS("board_pick", "Press (50, 65), or run `./demos try board_pick pick-1x1 click 1 50 65`");
    EXPECT_LESSON_SAYS("board_pick", "GL's y runs up, so that is y = 100 - 65 = 35, 1.67 pixels above the line between the bottom two "
                                     "rows at 100 / 3 = 33.33");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "pick-1x1"),
                        "a press at " + said(50, 65) + ", " + fixed((100 - 65) - 100 / 3.0, 2) +
                            " pixels above the line below the centre square, steps the centre square alone");
    EXPECT_LESSON_SAYS("board_pick", "the centre square alone steps instead of it and the square below");
    EXPECT_LESSON_SAYS("board_pick", "to 104 / 3 = 34.67 in the wider window, so (35, 50) shows the effect only in the 100-pixel window and (37, 50) only in the 104-pixel one");
}

INSTANTIATE_TEST_SUITE_P(Presses, LessonReport, ::testing::Values(
    ReportCase{"boardCentre", "board_pick", 0, 0, 50, 50, "a press at (50, 50), inside the centre square"},
    ReportCase{"boardLine", "board_pick", 0, 0, 66, 16, "at (66, 16), on the line between the top squares of the last two columns"},
    ReportCase{"boardCorner", "board_pick", 0, 0, 33, 67, "at (33, 67), where four squares meet"},
    ReportCase{"boardAboveRowLine", "board_pick", 0, 0, 50, 65,
               "the square below. The unchanged program reports both"},
    ReportCase{"boardWideAboveRowLine", "board_pick", 104, 100, 50, 65,
               "in a 104 x 100 window the unchanged program reports both squares as well"},
    ReportCase{"boardOnePixelAboveRowLine", "board_pick", 0, 0, 50, 65,
               "The variant reports the centre square alone", "pick-1x1"},
    ReportCase{"boardNoPushName", "board_pick", 0, 0, 50, 16,
               "a press at (50, 16), in the top square of the middle column (column 1, row 2)",
               "no-push-name", "GL_INVALID_OPERATION in glLoadName", true},
    ReportCase{"boardRightColumn", "board_pick", 0, 0, 83, 50, "column 2 and row 1: names are 2 1", "", "", false,
               "1. Predict what a press at"},
    ReportCase{"boardNearBothLines", "board_pick", 0, 0, 66, 33, "Four records: the box reaches across both lines", "", "", false,
               "2. Predict how many records a press at"},
    ReportCase{"boardUnchangedTopMiddle", "board_pick", 0, 0, 50, 16,
               "The unchanged program reports both names for the same press"}),
    [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.id); });

// The gallery's variant pictures after their presses, as programs.txt makes them: pick-1x1's
// is the unchanged program's centre picture (so the page sets it beside the unchanged program
// pressed where it was, which differs), no-push-name's the start picture but for the bottom
// square of the last column.
TEST(BoardPickLesson, TheVariantsPicturesAfterTheirPresses)
{
    const std::string gallery = demo::sourceDir() + "/docs/gallery/board_pick-";
    auto pressOf = [](const std::string &experiment) {
        for (const demo::Experiment &e : demo::program("board_pick").experiments)
            if (e.name == experiment) {
                int button = 0, x = -1, y = -1;
                EXPECT_EQ(sscanf(e.actions.c_str(), "click %d %d %d", &button, &x, &y), 3) << e.actions;
                return said(x, y);
            }
        ADD_FAILURE() << "no experiment " << experiment;
        return std::string();
    };
    demo::Image start, centre, oneByOne, noPush;
    ASSERT_TRUE(start.load(gallery + "start.png"));
    ASSERT_TRUE(centre.load(gallery + "centre.png"));
    ASSERT_TRUE(oneByOne.load(gallery + "try-pick-1x1.png"));
    ASSERT_TRUE(noPush.load(gallery + "try-no-push-name.png"));
    EXPECT_TRUE(demo::samePicture(oneByOne, centre, demo::kExact));
    const std::string at = pressOf("pick-1x1");
    // The page shows the pair that differs, the unchanged program pressed at the same place
    // (the diagram, drawn from a run of it), and the variant's picture, the centre one, alone.
    EXPECT_LESSON_SAYS("board_pick", "the variant steps the centre square alone, as its report says. The variant's gallery picture "
                                     "is the right half");
    EXPECT_NE(demo::lessonText("board_pick").find("src=\"diagrams/board_pick-pick-1x1.svg\" alt=\"two boards after the same press at " +
                                                  at + ":"),
              std::string::npos);
    // Only the bottom square of the last column differs from the start, in its blue.
    int changed = 0;
    for (int y = 0; y < start.height; y++)
        for (int x = 0; x < start.width; x++)
            if (!(start.at(x, y) == noPush.at(x, y))) {
                changed++;
                EXPECT_TRUE(x > 2 * start.width / 3 && y > 2 * start.height / 3) << "pixel " << said(x, y);
            }
    EXPECT_GT(changed, 0);
    EXPECT_LESSON_SAYS("board_pick", "right: the variant after the press at " + pressOf("no-push-name") + ", the bottom square of the last column stepped");
}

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
    int row = -1;
    for (int j = 0; j < 3; j++)
        if (board::board[2][j] == 1)
            row = j;
    EXPECT_LESSON_SAYS("board_pick", "which `processHits` takes for the column, with row " + std::to_string(row) + ":");
    EXPECT_CAPTION_SAYS(experimentCaption("board_pick", "no-push-name"),
                        "a press in the top square of the middle column names only its row, " + std::to_string(buf[3]) +
                            ", read as the column: the bottom square of the last column steps");

    // A push without its pop: each pick starts from glInitNames, so the stack reaches the 0 and
    // one row for each of the nine squares, inside the depth GL allows.
    GLint most = 0;
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &most);
    EXPECT_GE(most, 64);
    EXPECT_LESSON_SAYS("board_pick", "the stack would reach only " + std::to_string(1 + 3 * 3) +
                                         " entries, well inside the 64 that GL allows at least");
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
    EXPECT_LESSON_SAYS("board_pick", "The command above also writes `" + error + "` to standard error (Mesa 25 writes `Mesa: error:` "
                                     "in place of `Mesa: User error:`): `./demos` shows a press through its screenshot tool, which "
                                     "starts the program with `MESA_DEBUG=1`, and with that setting Mesa names every GL error.");
    EXPECT_LESSON_SAYS("board_pick", "Mesa prints it only with `MESA_DEBUG` set, as `./demos` sets it for a press.");
    EXPECT_LESSON_SAYS("board_pick", "which starts the program with `MESA_DEBUG=1`");
    EXPECT_LESSON_SAYS("board_pick", "the program gets no such setting, and Mesa says nothing of the error unless `MESA_DEBUG` is set");
}

// ---- Questions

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

} // namespace
