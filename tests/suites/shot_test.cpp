// demo_shot, the tool behind ./demos run and ./demos try: actions given as shell words are
// performed before the picture is saved, bad ones are refused in one line, and with --here the
// program stays open on the display given until Esc.
#include "actions.h"
#include "checks.h"
#include "gallery.h"

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using demo::Image;
using demo::Rgb;

// A fresh picture file in the test's working folder.
std::string pictureFile(const std::string &tag) { return "shot-" + tag + "-" + std::to_string(getpid()) + ".png"; }

// demo_shot with these arguments, started like a program (its output on a terminal).
demo::Options shotOptions(const std::vector<std::string> &args, const std::string &title = "")
{
    demo::Options o;
    o.executable = demo::programPath("demo_shot");
    o.argv0 = "demo_shot";
    o.args = args;
    o.title = title;
    return demo::onThisGL(o);
}

// The words as a shell passes them, and the actions they make.
TEST(ActionWords, BeginANewActionAtEachActionWordButKeysText)
{
    EXPECT_EQ(demo::actionsFromWords({"click", "1", "50", "50", "keys", "click", "expose"}),
              "click 1 50 50; keys click; expose");
    EXPECT_EQ(demo::actionsFromWords({"keys", "a r", "resize", "300", "200", "click 1 2 3; prints"}),
              "keys a r; resize 300 200; click 1 2 3; prints");
    EXPECT_EQ(demo::actionsFromWords({}), "");
    // A bad number stays with its action, which is then named whole as malformed.
    EXPECT_EQ(demo::actionsFromWords({"click", "1", "5x", "50", "resize", "-3", "2"}), "click 1 5x 50; resize -3 2");
}

// Every place that lists the actions for a reader gives each form the parser takes, as the
// parser's own table words it: ./demos's usage (and the comment above its words), demo_shot's
// header, the actions' header, programs.txt's and the tests' README.
TEST(ActionWords, EveryPlaceThatListsThemGivesEveryFormThatIsTaken)
{
    auto withoutCommentMarks = [](const std::string &text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            size_t from = line.find_first_not_of(" \t#/");
            out += (from == std::string::npos ? "" : line.substr(from)) + "\n";
        }
        return demo::folded(out);
    };
    const std::string root = demo::sourceDir() + "/";
    FILE *help = popen(("'" + root + "demos' --help").c_str(), "r");
    ASSERT_TRUE(help);
    std::string usage;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, help)) > 0;)
        usage.append(chunk, n);
    EXPECT_EQ(pclose(help), 0) << usage;
    EXPECT_NE(demo::folded(usage).find("the actions: " + demo::actionFormsLine() + " "), std::string::npos)
        << "./demos --help does not list the actions as " << demo::actionFormsLine() << ":\n" << usage;
    for (const char *file : {"demos", "tests/tools/demo_shot.cpp", "tests/harness/actions.h", "programs.txt",
                             "tests/README.md"}) {
        std::string text = withoutCommentMarks(demo::readFile(root + file));
        for (const std::string &form : demo::actionForms())
            EXPECT_NE(text.find(form), std::string::npos) << file << " does not give the action form '" << form << "'";
    }
}

// The terms that a list of explanations explains, each with its sentence: in ./demos --help the
// lines after "what they mean:" ("  TERM  sentence", two spaces at least between them), in the
// README the lines "- `TERM`: sentence".
std::map<std::string, std::string> explained(const std::string &text, bool help)
{
    std::map<std::string, std::string> terms;
    std::istringstream in(text);
    bool inList = !help;
    std::smatch m;
    const std::regex line(help ? "  (\\S.*?)  +(\\S.*)" : "- `([^`]+)`: (\\S.*)");
    for (std::string l; std::getline(in, l);) {
        if (help && l == "what they mean:")
            inList = true;
        else if (inList && std::regex_match(l, m, line))
            terms[m[1]] = m[2];
    }
    return terms;
}

// Every word of ./demos's usage, every action and every value an action takes (BUTTON, a click's
// count N, ...) has a sentence of its own in ./demos --help and in the README: a value on a line
// of values alone (not only inside the action that takes it), a word or action on a line of its own.
TEST(ActionWords, EveryWordActionAndValueIsExplainedInTheHelpAndTheReadme)
{
    const std::string root = demo::sourceDir() + "/";
    FILE *help = popen(("'" + root + "demos' --help").c_str(), "r");
    ASSERT_TRUE(help);
    std::string usage;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, help)) > 0;)
        usage.append(chunk, n);
    ASSERT_EQ(pclose(help), 0) << usage;
    std::set<std::string> words;
    // The usage's first two lines: its words (the GLs of --gl are values, explained with it).
    std::string head = usage.substr(0, usage.find('\n', usage.find('\n') + 1));
    const std::regex word("--accum memory|(--)?[a-z]+");
    for (std::sregex_iterator w(head.begin(), head.end(), word), end; w != end; ++w)
        if (w->str() != "usage" && w->str() != "demos" && w->str() != "llvmpipe" && w->str() != "zink" &&
            w->str() != "softpipe")
            words.insert(w->str());
    for (const std::string &form : demo::actionForms()) {
        std::istringstream in(form);
        for (std::string w; in >> w;)
            words.insert(w.substr(w[0] == '[', w.size() - (w[0] == '[') - (w.back() == ']')));
    }
    ASSERT_GT(words.size(), 20u);
    const std::pair<const char *, std::string> places[] = {{"./demos --help", usage},
                                                           {"README.md", demo::readFile(root + "README.md")}};
    for (const auto &[place, text] : places) {
        std::map<std::string, std::string> terms = explained(text, place[0] == '.');
        for (const std::string &w : words) {
            bool found = false;
            bool value = isupper((unsigned char)w[0]);
            for (const auto &[term, sentence] : terms) {
                std::string spaced = " " + std::regex_replace(term, std::regex("[\\[\\]|]"), " ") + " ";
                // A value (BUTTON, N) on a line of values alone; a word or an action on its own line.
                bool valuesOnly = std::regex_match(spaced, std::regex("[A-Z ]+"));
                found = found || (value == valuesOnly && spaced.find(" " + w + " ") != std::string::npos);
            }
            EXPECT_TRUE(found) << place << " explains no term naming '" << w << "'";
        }
    }
}

struct BadActions {
    const char *words, *named;
};

TEST(ActionWords, ProblemNamesTheFirstBadAction)
{
    const BadActions cases[] = {{"clik 1 2 3", "unknown action 'clik 1 2 3'"},
                                {"click 1 50", "malformed action 'click 1 50'"},
                                {"click 1 50 50 2 7", "malformed action 'click 1 50 50 2 7'"},
                                {"resize 300 tall", "malformed action 'resize 300 tall'"},
                                {"keys", "malformed action 'keys'"},
                                {"expose now", "malformed action 'expose now'"},
                                {"until 1 2 3 4", "malformed action 'until 1 2 3 4'"}};
    for (const BadActions &c : cases) {
        std::string p = demo::actionProblem(std::string("expose; ") + c.words);
        EXPECT_EQ(p.find(c.named), 0u) << c.words << ": " << p;
        EXPECT_EQ(p.find('\n'), std::string::npos) << p;
    }
    EXPECT_EQ(demo::actionProblem("click 1 50 50 2; keys a r; resize 300 200; reshape 649 50; expose; prints; "
                                  "until 6 31 255 0 0; press 1 2 3; release 1 2 3"),
              "");
}

// Numbers out of bounds, each named with what is allowed; the points against the window as the
// actions before them leave it (100 x 100 at the start here).
TEST(ActionWords, ProblemNamesTheBoundABadNumberBreaks)
{
    const BadActions cases[] = {
        {"click 0 50 50", "'click 0 50 50': no button 0; the buttons are 1 to 5"},
        {"press 9 50 50", "'press 9 50 50': no button 9; the buttons are 1 to 5"},
        {"click 1 50 50 0", "'click 1 50 50 0': cannot press 0 times; a click is pressed 1 to 100 times"},
        {"click 1 50 50 -3", "'click 1 50 50 -3': cannot press -3 times"},
        {"click 1 50 50 100000", "'click 1 50 50 100000': cannot press 100000 times"},
        {"resize 0 0", "'resize 0 0': no window can be 0 x 0; widths are 1 to 1600, heights 1 to 1200"},
        {"resize -1 5", "'resize -1 5': no window can be -1 x 5"},
        {"reshape 100000 100000", "'reshape 100000 100000': no window can be 100000 x 100000"},
        {"until 5 5 0 256 0", "'until 5 5 0 256 0': no level 256; a channel's levels are 0 to 255"},
        {"click 1 100 50", "'click 1 100 50': (100, 50) is outside the window, which is 100 x 100 then: "
                           "x from 0 to 99, y from 0 to 99"},
        {"release 1 -1 5", "'release 1 -1 5': (-1, 5) is outside the window"},
        {"resize 300 40; click 1 250 50", "'click 1 250 50': (250, 50) is outside the window, which is 300 x 40"},
        {"until 100 0 0 0 0", "'until 100 0 0 0 0': (100, 0) is outside the window"}};
    for (const BadActions &c : cases) {
        std::string p = demo::actionProblem(c.words, demo::Size{100, 100});
        EXPECT_EQ(p.find(c.named), 0u) << c.words << ": " << p;
    }
    // Inside: the last pixel, and a point that only the resize before it brings inside.
    EXPECT_EQ(demo::actionProblem("click 5 99 99 100; resize 300 40; click 1 250 39", demo::Size{100, 100}), "");
    // With no window size given, points are not checked, the other bounds are.
    EXPECT_EQ(demo::actionProblem("click 1 1000 1000"), "");
    EXPECT_NE(demo::actionProblem("click 6 10 10"), "");
}

struct ShotCase {
    const char *tag;
    std::vector<std::string> args;   // after NAME OUT.png
    const char *program;
    const char *experiment;          // run with --executable of that variant, or nullptr
    int x, y;
    Rgb colour;                      // the saved picture's pixel at (x, y)
    const char *printed;             // a line the output holds
};

void PrintTo(const ShotCase &c, std::ostream *os) { *os << c.tag; }

class Shot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(Shot, SavesThePictureAfterTheActions)
{
    const ShotCase &c = GetParam();
    std::string out = pictureFile(c.tag);
    std::vector<std::string> args;
    if (c.experiment)
        args = {"--executable", demo::experimentPath(c.program, c.experiment)};
    args.push_back(c.program);
    args.push_back(out);
    args.insert(args.end(), c.args.begin(), c.args.end());
    demo::App shot("demo_shot", shotOptions(args));
    EXPECT_EQ(shot.waitExit(60), demo::exitedWith(0)) << shot.errors();
    Image img;
    ASSERT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << shot.errors();
    unlink(out.c_str());
    EXPECT_TRUE(demo::colourAt(img, c.x, c.y, c.colour));
    EXPECT_NE(shot.output().find(c.printed), std::string::npos) << shot.output();
    EXPECT_NE(shot.output().find("picture saved to /"), std::string::npos) << shot.output();
}

const ShotCase kShots[] = {
    // Two presses on the centre square: it steps twice, to blue 2/3.
    {"board_pick_centre_twice", {"click", "1", "50", "50", "2"}, "board_pick", nullptr, 50, 50, Rgb{85, 85, 170},
     "names are 1 1"},
    // Words and ";" mixed; keys' text is a word of its own; t swaps the order.
    {"blend_order_swapped", {"keys", "x", "resize 250 200; keys", "t"}, "blend_order", nullptr, 100, 100,
     Rgb{191, 239, 48}, ""},
    // A stateless picking program: the press only prints.
    {"overlap_pick_press", {"click", "1", "100", "100"}, "overlap_pick", nullptr, 100, 100, Rgb{255, 255, 0},
     "the name is 3"},
    // A variant: without the row name a centre press steps the bottom square of the column.
    {"board_pick_no_row_name", {"click", "1", "50", "50"}, "board_pick", "no-row-name", 50, 83, Rgb{85, 0, 85},
     "names are 1 \n"},
};

INSTANTIATE_TEST_SUITE_P(Actions, Shot, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<ShotCase> &i) { return std::string(i.param.tag); });

// Without actions, what ./demos run NAME saves is the README table's first picture of the
// program as the gallery has it (list_row's after its reshape, whatever the drawings after the
// map); for a program that accumulates, where the GL has an accumulation buffer, that buffer's
// picture, which the table names beside it.
class ShotWithoutActions : public ::testing::TestWithParam<std::string> {};

TEST_P(ShotWithoutActions, SavesTheTablesFirstPicture)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    std::string out = pictureFile("first-" + p.name);
    demo::App shot("demo_shot", shotOptions({p.name, out}));
    EXPECT_EQ(shot.waitExit(60), demo::exitedWith(0)) << shot.errors();
    Image img;
    ASSERT_TRUE(img.load(out)) << "no picture in " << out << "; standard error: " << shot.errors();
    unlink(out.c_str());
    demo::Shot expected{p.name + "-" + p.pictures.front().state + ".png", "", img, "", ""};
    for (const demo::Picture &pic : p.pictures)
        if (pic.accumBuffer)   // or, on a GL without the buffer, the first picture
            expected = demo::Shot{p.name + "-" + pic.state + ".png", "", img, "", expected.file};
    Image committed;
    ASSERT_TRUE(committed.load(demo::sourceDir() + "/docs/gallery/" + expected.file)) << expected.file;
    if (!demo::likeItsOtherPicture(expected, img)) {
        EXPECT_TRUE(demo::resemblesGalleryPicture(img, committed)) << expected.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ShotWithoutActions, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

TEST(Shot, RefusesBadActionsInOneLineBeforeStarting)
{
    std::string out = pictureFile("bad");
    demo::App shot("demo_shot", shotOptions({"board_pick", out, "click", "1", "50", "50", "clik", "1", "2", "3"}));
    EXPECT_EQ(shot.waitExit(), demo::exitedWith(2));
    EXPECT_EQ(shot.errors(), "demo_shot: unknown action 'clik 1 2 3'; the actions are click BUTTON X Y [N], "
                             "press BUTTON X Y, release BUTTON X Y, keys TEXT, resize W H, reshape W H, expose, "
                             "prints, until X Y R G B\n");
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "a picture was saved";
    demo::App check("demo_shot", shotOptions({"--check", "board_pick", "keys", "a", "resize", "300"}));
    EXPECT_EQ(check.waitExit(), demo::exitedWith(2));
    EXPECT_EQ(check.errors().find("demo_shot: malformed action 'resize 300'"), 0u) << check.errors();
    demo::App fine("demo_shot", shotOptions({"--check", "board_pick", "keys", "a", "resize", "300", "200"}));
    EXPECT_EQ(fine.waitExit(), demo::exitedWith(0));
    EXPECT_EQ(fine.errors(), "");
}

// An action whose point is that nothing changes (a release: material_mouse steps its colour on
// the press alone) is told as that finding, not as a wait that failed; the one that changes the
// picture after it is told nothing.
// overlap_pick, whose picture never changes, reports on the press alone: its release prints nothing.
TEST(Shot, SaysThatAPictureStayedAsItWasAsAFinding)
{
    const std::pair<const char *, const char *> cases[] = {
        {"material_mouse", "demo_shot: after 'release 1 50 50' the picture is as it was (watched for 3 s)\n"},
        {"overlap_pick", "demo_shot: after 'release 1 50 50' the program printed nothing and the picture is as it was "
                         "(watched for 3 s)\n"}};
    for (const auto &[program, said] : cases) {
        std::string out = pictureFile(std::string("unchanged-") + program);
        demo::App shot("demo_shot", shotOptions({program, out, "release", "1", "50", "50", "click", "1", "50", "50"}));
        EXPECT_EQ(shot.waitExit(60), demo::exitedWith(0)) << shot.errors();
        unlink(out.c_str());
        EXPECT_EQ(shot.errors(), said) << program;
    }
}

// Esc among the actions ends the program: no picture after them, and a line that says so.
TEST(Shot, SaysSoWhenTheProgramEndsDuringTheActions)
{
    std::string out = pictureFile("ended");
    demo::App shot("demo_shot", shotOptions({"board_pick", out, "click", "1", "50", "50", "keys", "\x1b", "expose"}));
    EXPECT_EQ(shot.waitExit(30), demo::exitedWith(1));
    EXPECT_NE(shot.output().find("names are 1 1"), std::string::npos) << "what it printed is not passed on: "
                                                                          << shot.output();
    EXPECT_NE(shot.errors().find("demo_shot: board_pick ended during 'keys ^[' (exited with 0), so there is "
                                 "no picture after the actions\n"),
              std::string::npos)
        << shot.errors();
    EXPECT_EQ(shot.errors().find("IHDR"), std::string::npos) << shot.errors();
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "a picture was saved";
}

// --here on this test's private display, as on a user's, and --where-shown (./demos run's) where
// DISPLAY is set: the actions are performed in the program's window there, the picture saved, and
// the window left open, passing on its output, until Esc ends it.
TEST(Shot, HereLeavesTheWindowOpenUntilEsc)
{
    for (const char *where : {"--here", "--where-shown"}) {
        SCOPED_TRACE(where);
        std::string out = pictureFile("here");
        // demo_shot starts board_pick, whose window the driver waits on: demo_shot is its launcher.
        demo::Options opts;
        opts.launcher = {demo::programPath("demo_shot"), where, "--executable"};
        opts.args = {"board_pick", out, "click", "1", "50", "50"};
        opts.title = "board_pick";
        demo::App shot("board_pick", demo::launch("board_pick", opts));
        ASSERT_TRUE(shot.ready()) << shot.errors();
        ASSERT_TRUE(shot.waitOutput([](const std::string &o) { return o.find("press Esc") != std::string::npos; }))
            << "demo_shot did not hand the window over: " << shot.output() << shot.errors();
        Image saved;
        ASSERT_TRUE(saved.load(out));
        unlink(out.c_str());
        EXPECT_TRUE(demo::colourAt(saved, 50, 50, Rgb{85, 85, 85}));
        EXPECT_TRUE(demo::samePicture(shot.settled(), saved, demo::kExact));
        size_t before = shot.output().size();
        shot.click(1, 83, 16);   // the user's own press: its report comes through
        EXPECT_TRUE(shot.waitOutput([&](const std::string &o) { return o.find("names are 2 2", before) != std::string::npos; }))
            << shot.output();
        // --where-shown says where it shows the program, and nothing else of its own.
        shot.escape();
        EXPECT_EQ(shot.waitExit(), demo::exitedWith(0));
        EXPECT_EQ(shot.ownErrors(), std::string(where) == "--here" ? ""
                                    : "demo_shot: showing board_pick on " + demo::displayName() + "\n");
    }
}

} // namespace
