// Input that a program does not bind changes nothing: after it and a barrier (an input with a
// visible effect), the picture and the printed report are exactly those of a fresh run given
// the barrier alone.
#include "actions.h"
#include "checks.h"

#include <set>

namespace {

// Keys that no program binds, given to every program besides the inputs of its case (the bound
// letters of the other programs, its unbound buttons, releases and the wheel).
const char *const kUnboundKeys = "keys xq1 ?\n";

struct InertCase {
    const char *program;
    const char *inputs;    // what must change nothing
    const char *barrier;   // then something visible, to know the inputs were taken
};

void PrintTo(const InertCase &c, std::ostream *os) { *os << c.program; }

// The picture and report after `actions` in a fresh run, from the start picture.
struct Outcome {
    demo::Image picture;
    std::string report;
};

class Inert : public ::testing::TestWithParam<InertCase> {};

TEST_P(Inert, UnboundInputChangesNothing)
{
    const InertCase &c = GetParam();
    Outcome given, fresh;
    {
        START(app, c.program);
        demo::Image start = app.settled();
        ASSERT_TRUE(demo::perform(app, c.inputs));
        ASSERT_TRUE(demo::perform(app, kUnboundKeys));
        given.picture = demo::act(app, c.barrier, start);
        given.report = app.output();
        demo::expectCleanEscape(app);
    }
    {
        START(app, c.program);
        fresh.picture = demo::act(app, c.barrier, app.settled());
        fresh.report = app.output();
        demo::expectCleanEscape(app);
    }
    EXPECT_TRUE(demo::samePicture(given.picture, fresh.picture, demo::kExact));
    EXPECT_EQ(given.report, fresh.report);
}


const InertCase kCases[] = {
    InertCase{"overlap_pick", "click 2 100 100; click 3 100 100; click 4 100 100; click 5 100 100; "
                              "release 1 100 100; keys artAR", "click 1 25 175; prints"},
    InertCase{"board_pick", "click 2 50 50; click 3 50 50; click 4 50 50; click 5 50 50; release 1 50 50; "
                            "keys aQ", "click 1 83 16"},
    InertCase{"jitter_persp", "keys aArRtT; click 1 125 125; click 2 125 125; click 3 125 125; "
                              "click 4 125 125; click 5 125 125", "resize 300 300"},
    InertCase{"jitter_ortho", "keys aArRtT; click 1 125 125; click 3 125 125; click 4 125 125", "resize 300 300"},
    InertCase{"smooth_lines", "keys tTbS; click 1 100 100; click 3 100 100", "keys a"},
    InertCase{"masked_blend", "keys tT; click 1 250 250; click 2 250 250", "keys a"},
    InertCase{"smooth_cube", "keys arAR; click 1 100 100; click 4 100 100", "keys t"},
    InertCase{"blend_order", "keys arAR; click 1 100 100; click 5 100 100", "keys t"},
    InertCase{"material_mouse", "click 4 250 250; click 5 250 250; release 1 250 250; release 2 250 250; "
                                "release 3 250 250; keys artAR", "click 1 250 250"},
    InertCase{"orbit_light", "click 2 250 250; click 3 250 250; click 4 250 250; click 5 250 250; "
                             "release 1 250 250; keys artAR", "click 1 250 250"},
    InertCase{"shaded_triangle", "keys artAR; click 1 250 250; click 3 250 250; click 4 250 250", "resize 300 300"}};

INSTANTIATE_TEST_SUITE_P(Programs, Inert, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InertCase> &i) { return std::string(i.param.program); });

// Every program of programs.txt has its case above, but list_row, whose picture moves on with
// every drawing: its own test gives it unbound keys before an expose.
TEST(InertTable, CoversEveryProgram)
{
    std::set<std::string> cased;
    for (const InertCase &c : kCases)
        cased.insert(c.program);
    for (const std::string &name : demo::programNames())
        EXPECT_TRUE(cased.count(name) || name == "list_row")
            << name << " has no case in inert_test.cpp's table of unbound input";
}

} // namespace
