// Input that a program does not bind changes nothing: after it and a barrier (an input with a
// visible effect), the picture and the printed report are exactly those of a fresh run given
// the barrier alone. And what a learner meets first, as programs.txt (and so the README and
// ./demos list) describes it: the window's title and size at the start, and every key and
// button its keys line names doing something, none of them one found here to do nothing.
#include "actions.h"
#include "checks.h"

#include <set>
#include <sstream>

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

// The cases, then the same for each program's core-profile twin, which answers the same input.
std::vector<InertCase> casesAndTwins()
{
    std::vector<InertCase> all(std::begin(kCases), std::end(kCases));
    for (const InertCase &c : kCases)
        if (const std::string &twin = demo::program(c.program).twin; !twin.empty())
            all.push_back(InertCase{demo::programOrTwin(twin).name.c_str(), c.inputs, c.barrier});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Programs, Inert, ::testing::ValuesIn(casesAndTwins()),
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

namespace {

// The inputs a keys line names ("a/A: ...; left, middle, right button: ...; Esc: quit"), each
// as an action (keys C, or click B at the window's centre; Esc as keys with its character);
// what cannot be read as a key or button goes to *unread.
std::vector<std::string> namedInputs(const demo::Program &p, std::string *unread)
{
    std::vector<std::string> inputs;
    std::istringstream parts(p.keys);
    std::string part;
    std::string centre = " " + std::to_string(p.width / 2) + " " + std::to_string(p.height / 2);
    while (std::getline(parts, part, ';')) {
        std::string names = part.substr(part.find_first_not_of(' '));
        names = names.substr(0, names.find(':'));
        bool buttons = names.size() > 7 && names.compare(names.size() - 7, 7, " button") == 0;
        if (buttons)
            names.resize(names.size() - 7);
        for (char &c : names)
            if (c == '/' || c == ',')
                c = ' ';
        std::istringstream words(names);
        std::string w;
        while (words >> w) {
            if (buttons && (w == "left" || w == "middle" || w == "right"))
                inputs.push_back("click " + std::string(w == "left" ? "1" : w == "middle" ? "2" : "3") + centre);
            else if (!buttons && w == "Esc")
                inputs.push_back("keys \x1b");
            else if (!buttons && w.size() == 1)
                inputs.push_back("keys " + w);
            else
                *unread += (unread->empty() ? "" : ", ") + w;
        }
    }
    return inputs;
}

// Whether the input does something from where the program stands: a picture other than the
// one before it, or a report printed. Both are read once the program has handled it and is idle.
bool doesSomething(demo::App &app, const std::string &input)
{
    demo::Image before = app.settled();
    size_t printed = app.output().size();
    demo::perform(app, input);
    demo::Image after = app.settled();
    return app.output().size() > printed || !demo::samePicture(after, before, demo::kExact);
}

class FirstSight : public ::testing::TestWithParam<std::string> {};

TEST_P(FirstSight, TheWindowHasTheTitleAndSizeItIsSaidToHave)
{
    const demo::Program &p = demo::programOrTwin(GetParam());
    START(app, p.name);
    EXPECT_EQ(app.windowTitle(), p.title.empty() ? p.name : p.title);
    demo::Size s = app.windowSize();
    EXPECT_TRUE(s.width == p.width && s.height == p.height)
        << "the window is " << s.width << " x " << s.height << ", programs.txt says " << p.width << " x " << p.height;
    demo::expectCleanEscape(app);
}

// Each named input does something from the start, or else after one of the program's other
// named inputs (r, back to the start, shows only once a has moved the picture); Esc ends it.
TEST_P(FirstSight, EveryKeyAndButtonNamedDoesSomething)
{
    const demo::Program &p = demo::programOrTwin(GetParam());
    std::string unread;
    std::vector<std::string> inputs = namedInputs(p, &unread);
    EXPECT_EQ(unread, "") << "words of the keys line that name no key or button: " << p.keys;
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        if (input == "keys \x1b") {
            START(app, p.name);
            demo::expectCleanEscape(app);
            continue;
        }
        bool does = false;
        std::vector<std::string> befores = {""};   // nothing first, then each other named input
        for (const std::string &other : inputs)
            if (other != input && other != "keys \x1b")
                befores.push_back(other);
        for (size_t i = 0; i < befores.size() && !does; i++) {
            START(app, p.name);
            if (!befores[i].empty()) {
                ASSERT_TRUE(demo::perform(app, befores[i]));
            }
            does = doesSomething(app, input);
            demo::expectCleanEscape(app);
        }
        EXPECT_TRUE(does) << "'" << input << "' does nothing, from the start or after another named input, though "
                          << "programs.txt names it: " << p.keys;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FirstSight, ::testing::ValuesIn(demo::programAndTwinNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// What the inert cases find to do nothing is not named as a key or button of the program.
TEST(InertTable, NamesNoInputThatDoesNothing)
{
    for (const InertCase &c : kCases) {
        std::string unread;
        std::vector<std::string> named = namedInputs(demo::program(c.program), &unread);
        for (const std::string &a : demo::splitActions(c.inputs)) {
            std::vector<std::string> sent;   // the inert case's keys one by one, and its clicks' buttons
            if (a.rfind("keys ", 0) == 0) {
                for (char k : a.substr(5))
                    sent.push_back(std::string("keys ") + k);
            } else if (a.rfind("click ", 0) == 0) {
                sent.push_back(a.substr(0, 7));
            }
            for (const std::string &s : sent)
                for (const std::string &n : named)
                    EXPECT_NE(n.substr(0, s.size()), s)
                        << c.program << ": '" << s << "' does nothing in inert_test.cpp, yet its keys line names it: "
                        << demo::program(c.program).keys;
        }
    }
}

} // namespace
