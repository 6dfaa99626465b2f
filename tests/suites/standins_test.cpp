// The stand-ins for GL 1.x in core/standins/, as a newcomer finds them: each header opens with
// the GL 1.x calls it stands in for, docs/building.md's table names every one, and a twin's
// init leaves its vertex buffers to vertexArray, so that it reads like its original's.
#include "programs.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace {

const std::string kFolder = "core/standins";

std::string standIns() { return demo::sourceDir() + "/" + kFolder; }

// The names of the files in core/standins/ that end in `suffix`, without it.
std::set<std::string> stems(const std::string &suffix)
{
    std::set<std::string> out;
    for (const std::string &f : demo::filesIn(standIns(), suffix))
        out.insert(f.substr(0, f.size() - suffix.size()));
    return out;
}

// The comment lines a file opens with, their slashes and the space after them dropped, joined
// by spaces.
std::string openingComment(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (text.compare(at, 2, "//") == 0) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        out += (out.empty() ? "" : " ") + (line.empty() || line[0] != ' ' ? line : line.substr(1));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

TEST(StandIns, EachHeaderOpensWithTheGL1CallsItStandsInForAndHasItsSource)
{
    std::set<std::string> headers = stems(".h"), sources = stems(".cpp");
    ASSERT_FALSE(headers.empty()) << "no headers in " << kFolder;
    EXPECT_EQ(headers, sources) << "each stand-in is a NAME.h and a NAME.cpp in " << kFolder;
    const std::regex call("\\b(gl|glu|glut)[A-Z][A-Za-z0-9]*\\b");
    for (const std::string &h : headers) {
        std::string comment = openingComment(demo::readFile(standIns() + "/" + h + ".h"));
        EXPECT_TRUE(comment.rfind("Stands in for ", 0) == 0)
            << kFolder << "/" << h << ".h does not open with \"// Stands in for\": " << comment.substr(0, 80);
        EXPECT_TRUE(std::regex_search(comment, call))
            << kFolder << "/" << h << ".h's opening comment names no GL, GLU or GLUT call";
    }
}

TEST(StandIns, BuildingMdTableNamesEveryStandIn)
{
    std::string doc = demo::readFile(demo::sourceDir() + "/docs/building.md");
    size_t table = doc.find("| stand-in | in place of |");
    ASSERT_NE(table, std::string::npos) << "docs/building.md has no table of the stand-ins";
    size_t end = doc.find("\n\n", table);
    std::string rows = doc.substr(table, end == std::string::npos ? std::string::npos : end - table);
    std::set<std::string> named;
    const std::regex row("\n\\| `([a-z_]+)\\.h` \\|");
    for (std::sregex_iterator m(rows.begin(), rows.end(), row), none; m != none; ++m)
        named.insert((*m)[1]);
    EXPECT_EQ(named, stems(".h")) << "docs/building.md's table of the stand-ins and the headers in " << kFolder;
}

// The body of `void init(void)` (static or not) in a source; empty where there is none.
std::string initBody(const std::string &text)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\n(static )?void init\\(void\\)\n\\{\n")))
        return "";
    size_t start = m.position(0) + m.length(0);
    size_t end = text.find("\n}\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The twins' inits, and the jitter twins' shared one in scene_core.cpp.
TEST(StandIns, NoTwinsInitFillsAVertexBufferItself)
{
    const std::string core = demo::sourceDir() + "/core";
    const std::regex bufferCall("\\b(glGenBuffers|glBufferData|glVertexAttribPointer|glEnableVertexAttribArray)\\b");
    int inits = 0;
    for (const std::string &f : demo::filesIn(core, ".cpp")) {
        std::string body = initBody(demo::readFile(core + "/" + f));
        if (body.empty())
            continue;
        inits++;
        std::smatch m;
        EXPECT_FALSE(std::regex_search(body, m, bufferCall))
            << "core/" << f << "'s init calls " << m.str(0) << ": vertexArray (standins/vertices.h) sets a "
            << "twin's vertices up in one line";
    }
    EXPECT_GE(inits, 10) << "the inits of the twins in core/ were not found";
}

} // namespace
