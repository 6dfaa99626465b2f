// Input storms: a couple of seconds of random keys, buttons, pointer positions and resizes,
// from a fixed seed. Afterwards every program is alive and drawing, ends with status 0 on Esc,
// has printed only well-formed report lines and nothing on standard error. The programs whose
// picture has no history show exactly their start picture again.
#include "checks.h"

#include <chrono>
#include <random>
#include <regex>
#include <sstream>

using demo::App;
using demo::Image;

namespace {

// Hit reports: "hits = N", then N records of three lines each.
std::string checkHits(const std::string &out, bool board)
{
    static const std::regex hitsRe(R"(hits = (\d+))"), zRe(R"(  z1 is ([0-9.e+-]+); z2 is ([0-9.e+-]+))");
    static const std::regex rectNames(R"(   the name is [123] )"), squareNames(R"(   names are [012] [012] )");
    const std::string countLine = board ? " number of names for this hit = 2" : " number of names for hit = 1";
    std::istringstream in(out);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, hitsRe))
            return "expected a hit count, got [" + line + "]";
        int n = std::stoi(m[1]);
        if (n > (board ? 9 : 3))
            return "too many hits: " + line;
        for (int i = 0; i < n; i++) {
            std::string names, z;
            if (!std::getline(in, line) || line != countLine)
                return "bad name count line [" + line + "]";
            if (!std::getline(in, z) || !std::regex_match(z, m, zRe) || std::stod(m[1]) < 0 ||
                std::stod(m[2]) > 2)
                return "bad depth line [" + z + "]";
            if (!std::getline(in, names) || !std::regex_match(names, board ? squareNames : rectNames))
                return "bad names line [" + names + "]";
        }
    }
    return "";
}

// Whether `out` is well-formed reports of the kind programs.txt says the program prints.
std::string checkReport(demo::Prints kind, const std::string &out)
{
    static const std::regex widths(R"(GL_LINE_WIDTH_GRANULARITY value is [0-9]+\.[0-9]\n)"
                                   R"(GL_LINE_WIDTH_RANGE values are [0-9]+\.[0-9] [0-9]+\.[0-9]\n)");
    switch (kind) {
    case demo::Prints::Nothing:
        return out.empty() ? "" : "printed [" + out + "]";
    case demo::Prints::LineWidths:
        return std::regex_match(out, widths) ? "" : "printed [" + out + "]";
    case demo::Prints::Hits:
    case demo::Prints::BoardHits:
        return checkHits(out, kind == demo::Prints::BoardHits);
    }
    return "";
}

unsigned seedFor(const std::string &program)
{
    if (const char *s = getenv("DEMO_STORM_SEED"))
        return (unsigned)strtoul(s, nullptr, 10);
    return (unsigned)std::hash<std::string>{}(program) % 100000;
}

class Storm : public ::testing::TestWithParam<std::string> {};

TEST_P(Storm, ProgramSurvivesRandomInput)
{
    if (std::string why = demo::untestableStorms(); !why.empty())
        GTEST_SKIP() << why;
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // a storm sends nothing else
    const demo::Program &c = demo::programOrTwin(GetParam());
    unsigned seed = seedFor(c.name);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (DEMO_STORM_SEED=" + std::to_string(seed) +
                 " repeats this storm)");
    START(app, c.name);
    Image start = app.settled();
    const demo::Size startSize{start.width, start.height};

    std::mt19937 rng(seed);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    const std::string bound = "aArRtT", other = "bcdefghijklmnopqsuvwxyzBCDEFGHIJKLMNOPQSUVWXYZ0123456789 !?+-.,/";
    int w = startSize.width, h = startSize.height;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int inputs = 0;
    for (; inputs < 2000 && std::chrono::steady_clock::now() < end; inputs++) {
        int x = pick(3) == 0 ? (pick(2) ? 0 : w - 1) : pick(w), y = pick(3) == 0 ? (pick(2) ? 0 : h - 1) : pick(h);
        switch (pick(10)) {
        case 0: case 1: case 2:
            app.key(pick(2) ? bound[pick((int)bound.size())] : other[pick((int)other.size())]);
            break;
        case 3: case 4: case 5:
            app.press(1 + pick(5), x, y);
            break;
        case 6: case 7:
            app.release(1 + pick(5), x, y);
            break;
        case 8:
            app.move(x, y);
            break;
        case 9: {
            demo::Size size = demo::stormWindowSize(rng);
            w = size.width, h = size.height;
            app.requestResize(w, h);
            break;
        }
        }
        ASSERT_TRUE(app.alive()) << "died after " << inputs << " inputs; standard error: " << app.errors();
    }
    for (int b = 1; b <= 5; b++)   // no button stays held
        app.release(b, 0, 0);

    // A real reshape even if the storm ended at the start size, then a shrink back that exposes
    // nothing, so that exactly one drawing follows it.
    app.keepContentsOnResize();
    app.resize(startSize.width + 1, startSize.height + 1);
    app.resize(startSize.width, startSize.height);
    Image after = app.settled();
    ASSERT_TRUE(app.alive()) << app.errors();
    EXPECT_EQ(after.width, startSize.width);
    EXPECT_TRUE(demo::pictureHolds(after, !after.allBlack(), "blank after the storm"));
    if (c.stateless) {
        EXPECT_TRUE(demo::samePicture(after, start, demo::kSameState));
    }

    demo::expectCleanEscape(app);
    EXPECT_EQ(checkReport(c.prints, app.output()), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, Storm, ::testing::ValuesIn(demo::programAndTwinNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The report checker itself: the kinds of damage it must notice.
TEST(StormReports, CheckerRejectsMalformedReports)
{
    const std::string good = "hits = 1\n number of names for this hit = 2\n  z1 is 1; z2 is 1\n   names are 2 0 \n";
    EXPECT_EQ(checkReport(demo::Prints::BoardHits, good + "hits = 0\n"), "");
    EXPECT_NE(checkReport(demo::Prints::BoardHits, good.substr(0, good.size() - 5)), "");    // cut short
    EXPECT_NE(checkReport(demo::Prints::BoardHits, "hits = 2\n" + good.substr(9)), "");       // record missing
    EXPECT_NE(checkReport(demo::Prints::BoardHits, "hits = 1\n number of names for this hit = 2\n"
                                             "  z1 is 1; z2 is 1\n   names are 3 0 \n"), "");
    EXPECT_NE(checkReport(demo::Prints::Hits, good), "");   // the other program's wording
    EXPECT_NE(checkReport(demo::Prints::Nothing, "x"), "");
}

} // namespace
