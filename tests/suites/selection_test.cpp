// The two picking programs: hit reports byte for byte, pictures, and inputs that do nothing.
#include "checks.h"

#include <csignal>

using demo::App;
using demo::Image;
using demo::rgb;

namespace {

const std::string kCentreReport =
    "hits = 3\n"
    " number of names for hit = 1\n"
    "  z1 is 0.333333; z2 is 0.333333\n"
    "   the name is 1 \n"
    " number of names for hit = 1\n"
    "  z1 is 1; z2 is 1\n"
    "   the name is 2 \n"
    " number of names for hit = 1\n"
    "  z1 is 1.66667; z2 is 1.66667\n"
    "   the name is 3 \n";

// One overlap_pick record for rectangle 1, 2 or 3.
std::string rectRecord(int name)
{
    const char *depth[] = {"", "0.333333", "1", "1.66667"};
    return std::string(" number of names for hit = 1\n  z1 is ") + depth[name] + "; z2 is " +
           depth[name] + "\n   the name is " + std::to_string(name) + " \n";
}

TEST(OverlapPick, CentrePressReportsAllThreeInDrawingOrder)
{
    START(app, "overlap_pick");
    app.click(1, 100, 100);
    EXPECT_TRUE(demo::outputIs(app, kCentreReport));
    app.click(1, 100, 100);  // every pick is independent
    EXPECT_TRUE(demo::outputIs(app, kCentreReport + kCentreReport));
    demo::expectCleanEscape(app);
}

struct PickCase {
    const char *id, *what;
    int x, y;            // window pixel, 25 pixels a scene unit, y from the top
    std::vector<int> names;
};

void PrintTo(const PickCase &c, std::ostream *os) { *os << c.what; }

class OverlapPickAt : public ::testing::TestWithParam<PickCase> {};

TEST_P(OverlapPickAt, ReportsTheRectanglesUnderThePickRegion)
{
    const PickCase &c = GetParam();
    START(app, "overlap_pick");
    app.click(1, c.x, c.y);
    std::string want = "hits = " + std::to_string(c.names.size()) + "\n";
    for (int n : c.names)
        want += rectRecord(n);
    EXPECT_TRUE(demo::outputIs(app, want)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Places, OverlapPickAt, ::testing::Values(
    PickCase{"miss", "scene (1, 1): nothing", 25, 175, {}},
    PickCase{"yellow", "scene (3, 1): yellow only", 75, 175, {1}},
    PickCase{"cyan", "scene (7, 7): cyan only", 175, 25, {2}},
    PickCase{"magenta", "scene (1, 4): magenta only", 25, 100, {3}},
    PickCase{"nearYellowEdge", "two pixels right of yellow's edge at x = 150", 152, 175, {1}},
    PickCase{"pastYellowEdge", "five pixels right of yellow's edge", 155, 175, {}},
    PickCase{"nearCyanEdge", "two pixels below cyan's bottom edge at y = 150", 175, 152, {2}},
    PickCase{"yellowCyanCorner", "on the corner of yellow and cyan", 150, 150, {1, 2}}),
    [](const ::testing::TestParamInfo<PickCase> &i) { return std::string(i.param.id); });

TEST(OverlapPick, PictureShowsTheNearestRectangleWhereTheyOverlap)
{
    START(app, "overlap_pick", demo::Options{.argv0 = "my picker"});
    Image img = app.settled();
    EXPECT_TRUE(demo::colourAt(img, 100, 100, rgb(1, 1, 0)));   // all three: yellow in front
    EXPECT_TRUE(demo::colourAt(img, 100, 37, rgb(0, 1, 1)));    // cyan over magenta
    EXPECT_TRUE(demo::colourAt(img, 25, 100, rgb(1, 0, 1)));    // magenta alone
    EXPECT_TRUE(demo::colourAt(img, 175, 25, rgb(0, 1, 1)));    // cyan alone
    EXPECT_TRUE(demo::colourAt(img, 25, 175, rgb(0, 0, 0)));
    EXPECT_TRUE(demo::colourAt(img, 175, 175, rgb(0, 0, 0)));
}

// A pick draws nothing, and the drawing that follows an expose after picks is the picture from
// before them. The report of a later press is the barrier: it is written after the expose has
// been read, and GLUT draws at the end of that same pass of its loop, before the next wait.
TEST(OverlapPick, AnExposeAfterPicksRedrawsThePictureFromBefore)
{
    START(app, "overlap_pick");
    Image before = app.settled();
    app.click(1, 100, 100);
    app.click(1, 175, 25);
    EXPECT_TRUE(demo::outputIs(app, kCentreReport + "hits = 1\n" + rectRecord(2)));
    app.expose();
    app.click(1, 25, 175);
    EXPECT_TRUE(demo::outputIs(app, kCentreReport + "hits = 1\n" + rectRecord(2) + "hits = 0\n"));
    EXPECT_TRUE(demo::samePicture(app.settled(), before, demo::kExact));
    demo::expectCleanEscape(app);
}

// Every argument goes to glutInit; the programs take no options of their own.
TEST(OverlapPick, IgnoresArgumentsThatGlutDoesNotTake)
{
    START(app, "overlap_pick", demo::Options{.args = {"--verbose", "-x", "file.txt"}});
    app.click(1, 100, 100);
    EXPECT_TRUE(demo::outputIs(app, kCentreReport));
    demo::expectCleanEscape(app);
}

TEST(OverlapPick, WideWindowStretchesTheSceneAndPickingFollows)
{
    START(app, "overlap_pick");
    app.resize(400, 200);
    Image img = app.settled();
    EXPECT_TRUE(demo::colourAt(img, 350, 25, rgb(0, 1, 1)));
    EXPECT_TRUE(demo::colourAt(img, 50, 100, rgb(1, 0, 1)));
    EXPECT_TRUE(demo::colourAt(img, 395, 195, rgb(0, 0, 0)));
    app.click(1, 200, 100);
    app.click(1, 350, 25);   // scene (7, 7)
    EXPECT_TRUE(demo::outputIs(app, kCentreReport + "hits = 1\n" + rectRecord(2)));
}

// A pick happens on the press; its release adds nothing.
TEST(OverlapPick, PicksOnThePressAlone)
{
    START(app, "overlap_pick");
    app.press(1, 100, 100);
    EXPECT_TRUE(demo::outputIs(app, kCentreReport));
    app.release(1, 100, 100);
    app.click(1, 25, 175);   // the barrier: only its report may follow
    EXPECT_TRUE(demo::outputIs(app, kCentreReport + "hits = 0\n"));
    demo::expectCleanEscape(app);
}

// Into a file or a pipe each report arrives whole as soon as it is made, so that nothing is
// lost when the program is interrupted, and Esc still ends it with everything written.
struct PipeCase {
    const char *program;
    int x, y;            // the press
    std::string report;
};

void PrintTo(const PipeCase &c, std::ostream *os) { *os << c.program; }

class ReportsThroughAPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(ReportsThroughAPipe, ArriveAsTheyHappenAndOutliveAnInterrupt)
{
    const PipeCase &c = GetParam();
    START(app, c.program, demo::Options{.stdoutPty = false});
    app.click(1, c.x, c.y);
    EXPECT_TRUE(demo::outputIs(app, c.report));   // before any exit
    app.signal(SIGINT);
    EXPECT_EQ(app.waitExit(), demo::killedBy(SIGINT));
    EXPECT_EQ(app.output(), c.report);

    START(again, c.program, demo::Options{.stdoutPty = false});
    again.click(1, c.x, c.y);
    again.click(1, c.x, c.y);
    demo::expectCleanEscape(again);
    EXPECT_EQ(again.output(), c.report + c.report);
}

INSTANTIATE_TEST_SUITE_P(Programs, ReportsThroughAPipe, ::testing::Values(
    PipeCase{"overlap_pick", 100, 100, kCentreReport},
    PipeCase{"board_pick", 50, 50, "hits = 1\n number of names for this hit = 2\n  z1 is 1; z2 is 1\n   names are 1 1 \n"}),
    [](const ::testing::TestParamInfo<PipeCase> &i) { return std::string(i.param.program); });

// One board_pick record for square (column i, row j).
std::string squareRecord(int i, int j)
{
    return " number of names for this hit = 2\n  z1 is 1; z2 is 1\n   names are " +
           std::to_string(i) + " " + std::to_string(j) + " \n";
}

// Centre pixel of square (i, j) in a window of w x h.
void squareCentre(int i, int j, int w, int h, int *x, int *y)
{
    *x = (int)((i + 0.5) * w / 3);
    *y = h - 1 - (int)((j + 0.5) * h / 3);
}

demo::Rgb squareColour(int i, int j, int state) { return rgb(i / 3.0, j / 3.0, state / 3.0); }

TEST(BoardPick, StartsWithColumnAndRowColours)
{
    START(app, "board_pick");
    Image img = app.settled();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            int x, y;
            squareCentre(i, j, 100, 100, &x, &y);
            EXPECT_TRUE(demo::colourAt(img, x, y, squareColour(i, j, 0))) << i << ", " << j;
        }
}

TEST(BoardPick, CentrePressStepsTheSquareAndThreePressesRestoreIt)
{
    START(app, "board_pick");
    std::string report = "hits = 1\n" + squareRecord(1, 1), want;
    const int states[] = {1, 2, 0};
    for (int state : states) {
        Image before = app.settled();
        app.click(1, 50, 50);
        want += report;
        EXPECT_TRUE(demo::outputIs(app, want));
        Image img = app.waitChange(before);
        EXPECT_TRUE(demo::colourAt(img, 50, 50, squareColour(1, 1, state))) << "state " << state;
        EXPECT_TRUE(demo::colourAt(img, 16, 83, squareColour(0, 0, 0)));
    }
    app.click(1, 16, 83);   // the bottom-left square turns dark blue
    Image img = app.waitPicture([](const Image &i) { return i.at(16, 83) != demo::Rgb{0, 0, 0}; },
                                "the bottom-left square stepped");
    EXPECT_TRUE(demo::colourAt(img, 16, 83, rgb(0, 0, 1 / 3.0)));
    demo::expectCleanEscape(app);
}

TEST(BoardPick, PressWhereSquaresMeetNamesAndStepsEachOfThem)
{
    START(app, "board_pick");
    app.click(1, 33, 67);   // the corner of columns 0, 1 and rows 0, 1
    EXPECT_TRUE(demo::outputIs(app, "hits = 4\n" + squareRecord(0, 0) + squareRecord(0, 1) +
                                        squareRecord(1, 0) + squareRecord(1, 1)));
    Image img = app.waitPicture([](const Image &i) { return i.at(16, 83) != demo::Rgb{0, 0, 0}; },
                                "the bottom-left square stepped");
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            int x, y;
            squareCentre(i, j, 100, 100, &x, &y);
            EXPECT_TRUE(demo::colourAt(img, x, y, squareColour(i, j, i < 2 && j < 2)))
                << i << ", " << j;
        }
    app.click(1, 83, 50);   // inside column 2, row 1
    app.click(1, 66, 16);   // on the line between columns 1 and 2, top row
    EXPECT_TRUE(demo::outputIs(app, "hits = 4\n" + squareRecord(0, 0) + squareRecord(0, 1) +
                                        squareRecord(1, 0) + squareRecord(1, 1) + "hits = 1\n" +
                                        squareRecord(2, 1) + "hits = 2\n" + squareRecord(1, 2) +
                                        squareRecord(2, 2)));
}

// Every square of the board has the state given, board[column][row].
::testing::AssertionResult boardIs(const Image &img, const int board[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            int x, y;
            squareCentre(i, j, img.width, img.height, &x, &y);
            ::testing::AssertionResult r = demo::colourAt(img, x, y, squareColour(i, j, board[i][j]));
            if (!r)
                return r << " (column " << i << ", row " << j << ", state " << board[i][j] << ")";
        }
    return ::testing::AssertionSuccess();
}

// Squares off the diagonal, where a column taken for a row (in the pick, the names, the step
// or the picture) names or colours another square; each is picked once, then the first again,
// and a redraw without input shows the same board.
TEST(BoardPick, OffDiagonalPicksStepTheirOwnColumnAndRow)
{
    START(app, "board_pick");
    const int order[][2] = {{2, 0}, {0, 2}, {1, 2}, {2, 1}, {0, 1}, {1, 0}, {2, 0}};
    int board[3][3] = {};
    std::string want;
    Image img = app.settled();
    for (auto [i, j] : order) {
        SCOPED_TRACE("column " + std::to_string(i) + ", row " + std::to_string(j));
        int x, y;
        squareCentre(i, j, 100, 100, &x, &y);
        app.click(1, x, y);
        want += "hits = 1\n" + squareRecord(i, j);
        EXPECT_TRUE(demo::outputIs(app, want));
        board[i][j]++;
        demo::Rgb stepped = squareColour(i, j, board[i][j]);
        img = app.waitPicture([&](const Image &p) { return demo::near(p.at(x, y), stepped); },
                              "column " + std::to_string(i) + ", row " + std::to_string(j) + " stepped");
        EXPECT_TRUE(boardIs(img, board));
    }
    app.expose();   // a redraw alone keeps the board
    app.click(1, 50, 50);   // the barrier: the centre square steps, nothing else changes
    board[1][1]++;
    EXPECT_TRUE(demo::outputIs(app, want + "hits = 1\n" + squareRecord(1, 1)));
    img = app.waitChange(img);
    EXPECT_TRUE(boardIs(img, board));
    demo::expectCleanEscape(app);
}

TEST(BoardPick, TallWindowStretchesTheBoardAndPickingFollows)
{
    START(app, "board_pick");
    app.resize(100, 300);
    Image before = app.settled();
    EXPECT_TRUE(demo::colourAt(before, 83, 50, squareColour(2, 2, 0)));
    app.click(1, 83, 50);
    EXPECT_TRUE(demo::outputIs(app, "hits = 1\n" + squareRecord(2, 2)));
    Image img = app.waitChange(before);
    EXPECT_TRUE(demo::colourAt(img, 83, 50, squareColour(2, 2, 1)));
}

} // namespace
