// Every number a lesson states is tied to a run: a figure test found it in a phrase it measured
// (EXPECT_LESSON_SAYS notes each such phrase, lessons.h), or it stands where the page's own
// checks cover it (a quoted source passage and the lines its link names), or in code. A sentence
// that is not about the program (a GL default, a general fact) says so in the page's source with
// "<!-- general: WHY -->" before it, which the reader does not see; its numbers, up to the end
// of that sentence, need no tie. CTest runs this after every figure test (a fixture), so a
// number changed in a page that no test measures, or a figure test that no longer runs, fails
// here, naming the page and line.
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <vector>

namespace {

std::vector<std::string> tiesOf(const std::string &dir, const std::string &page)
{
    std::vector<std::string> ties;
    std::ifstream in(dir + "/" + page + ".txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            ties.push_back(line);
    return ties;
}

// The numbers of page `page` (its text, named `where` in the messages, its first line
// `firstLine`) that nothing ties, each as "where:LINE: NUMBER in '...its context...'". `ties` are
// the phrases the tests found in it.
std::vector<std::string> untiedNumbers(const std::string &where, const std::string &page,
                                       const std::vector<std::string> &ties, size_t firstLine = 1)
{
    std::vector<bool> covered(page.size(), false);
    auto cover = [&](size_t from, size_t to) {
        for (size_t k = from; k < std::min(to, page.size()); k++)
            covered[k] = true;
    };
    // A source passage: the link that names its lines, and the fenced block after it, which the
    // page's format check compares with those lines.
    static const std::regex quote(R"(\[[^\]\n]*, lines? [0-9]+(-[0-9]+)?\]\([^)\n]*\):?\n```)");
    for (std::sregex_iterator it(page.begin(), page.end(), quote), end; it != end; ++it) {
        size_t close = page.find("\n```", it->position() + it->length());
        cover(it->position(), close == std::string::npos ? page.size() : close + 4);
    }
    // Comments, and a sentence that is not about the program: from its mark to the sentence's
    // end (a full stop, question or exclamation mark before a space, or a blank line).
    for (size_t p = page.find("<!--"); p != std::string::npos; p = page.find("<!--", p + 4)) {
        size_t close = std::min(page.find("-->", p), page.size());
        cover(p, close + 3);
        if (page.compare(p, 13, "<!-- general:") != 0)
            continue;
        size_t stop = close + 3;
        while (stop < page.size() && !(strchr(".?!", page[stop]) && (stop + 1 == page.size() || isspace((unsigned char)page[stop + 1]))) &&
               page.compare(stop, 2, "\n\n") != 0)
            stop++;
        cover(close, stop);
    }
    // Inline code, link targets and HTML tags (a picture's file name and its alt text, which says
    // what the tests check of the picture beside it), and a numbered list's own numbers.
    static const std::regex code(R"(`[^`\n]*`|\]\([^)\n]*\)|<[^>\n]*>|(^|\n) *[0-9]+\. )");
    for (std::sregex_iterator it(page.begin(), page.end(), code), end; it != end; ++it)
        cover(it->position(), it->position() + it->length());

    // The page folded as the tests read it, each character with its place in the page.
    std::string text;
    std::vector<size_t> at;
    for (size_t i = 0; i < page.size(); i++) {
        if (!isspace((unsigned char)page[i])) {
            text += page[i];
            at.push_back(i);
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
            at.push_back(i);
        }
    }
    for (const std::string &tie : ties)
        for (size_t p = text.find(tie); p != std::string::npos; p = text.find(tie, p + 1))
            for (size_t k = 0; k < tie.size(); k++)
                covered[at[p + k]] = true;

    std::vector<std::string> untied;
    static const std::regex number(R"([0-9]+(\.[0-9]+)?)");
    auto word = [](char c) { return isalpha((unsigned char)c) || c == '_'; };
    for (std::sregex_iterator it(page.begin(), page.end(), number), end; it != end; ++it) {
        size_t from = it->position(), to = from + it->length();
        // Part of a word or name (j8, glColor3f, 2D, x2) is not a number the page states.
        if ((from > 0 && word(page[from - 1])) || (to < page.size() && word(page[to])))
            continue;
        bool tied = true;
        for (size_t k = from; k < to; k++)
            tied = tied && covered[k];
        if (tied)
            continue;
        size_t line = firstLine + std::count(page.begin(), page.begin() + from, '\n');
        size_t lineStart = page.rfind('\n', from) == std::string::npos ? 0 : page.rfind('\n', from) + 1;
        size_t lineEnd = std::min(page.find('\n', from), page.size());
        untied.push_back(where + ":" + std::to_string(line) + ": " + it->str() + " in '" +
                         page.substr(lineStart, lineEnd - lineStart) + "'");
    }
    return untied;
}

std::vector<std::string> pages()
{
    std::vector<std::string> names = demo::programNames();
    names.push_back("glossary");
    return names;
}

class LessonNumbers : public ::testing::TestWithParam<std::string> {};

// The GL every figure was measured on: llvmpipe itself, of this release. Elsewhere the figure
// tests measure what differs there instead (Mesa 25 has no accumulation buffer and applies
// colour material at once; zink, on llvmpipe, reports another line width granularity and
// returns the accumulation otherwise), so not every figure is tied there.
constexpr const char *kMeasuredOn = "Mesa 22.3";
constexpr const char *kMeasuredRenderer = "llvmpipe";

// Why the figures cannot all be tied on this GL; empty on the one they were measured on.
std::string notTheMeasuredGL()
{
    demo::ensureContext(GLUT_RGB, 16, 16);
    const std::string version = (const char *)glGetString(GL_VERSION);
    const std::string renderer = (const char *)glGetString(GL_RENDERER);
    if (version.find(kMeasuredOn) != std::string::npos && renderer.rfind(kMeasuredRenderer, 0) == 0)
        return "";
    return std::string("every figure of the lessons is measured with ") + kMeasuredRenderer + " of " + kMeasuredOn +
           ", where each figure test runs; this GL is " + renderer + ", " + version;
}

TEST_P(LessonNumbers, EveryNumberIsTiedToARunOrMarkedGeneral)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    if (std::string why = notTheMeasuredGL(); !why.empty())
        GTEST_SKIP() << why;
    const std::string dir = DEMO_LESSON_TIES;
    const std::string name = GetParam();
    std::vector<std::string> untied =
        untiedNumbers("docs/lessons/" + name + ".md", demo::readFile(demo::sourceDir() + "/docs/lessons/" + name + ".md"),
                      tiesOf(dir, name));
    std::string all;
    for (const std::string &u : untied)
        all += "  " + u + "\n";
    EXPECT_TRUE(untied.empty()) << untied.size()
                                << " numbers that no figure test found in a phrase it measured (tie each "
                                   "in a lesson suite with EXPECT_LESSON_SAYS, or mark a sentence that is "
                                   "not about the program <!-- general: WHY -->); a figure test that "
                                   "failed or was skipped ties nothing:\n"
                                << all;
}

INSTANTIATE_TEST_SUITE_P(Pages, LessonNumbers, ::testing::ValuesIn(pages()),
                         [](const auto &info) { return info.param; });

// The captions of programs.txt, which the gallery, the README and the lessons show beside the
// pictures: each number is a figure a test measured, or worked out from how the picture was made.
TEST(CaptionNumbers, EveryNumberIsTiedToARunOrToHowThePictureWasMade)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    if (std::string why = notTheMeasuredGL(); !why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> notes = tiesOf(DEMO_LESSON_TIES, "captions");
    std::istringstream table(demo::readFile(demo::sourceDir() + "/programs.txt"));
    std::string all;
    size_t count = 0, number = 0;
    for (std::string line; std::getline(table, line);) {
        number++;
        size_t bar = line.find(" | ");
        if (line.empty() || line[0] == '#' || bar == std::string::npos)
            continue;
        const std::string caption = line.substr(bar + 3);
        std::vector<std::string> ties;
        for (const std::string &note : notes)
            if (note.compare(0, caption.size() + 1, caption + "\t") == 0)
                ties.push_back(note.substr(caption.size() + 1));
        for (const std::string &u : untiedNumbers("programs.txt", caption, ties, number)) {
            all += "  " + u + "\n";
            count++;
        }
    }
    EXPECT_EQ(count, 0u) << count
                         << " numbers of captions that no test found in the caption (tie each with "
                            "EXPECT_CAPTION_SAYS, from a measurement or from the line's own actions):\n"
                         << all;
}

// The check itself, on a small page: what a phrase holds, a source passage, code, a list's
// numbers and a marked sentence pass; every other number is named with its line.
TEST(LessonNumberCheck, NamesEveryNumberThatNothingTies)
{
    const std::string page = "# p: 3 corners\n"
                             "\n"
                             "1. The window is 500 x 500, a unit\n"
                             "   is 16.7 pixels.\n"
                             "2. `glViewport(0, 0, 500, 500)` and [a link](x.md#L12) <img src=\"p-x2.png\" alt=\"9\">\n"
                             "\n"
                             "[shading/p.cpp, lines 4-6](../../shading/p.cpp#L4-L6):\n"
                             "```cpp\n"
                             "glVertex2f(5, 25);\n"
                             "```\n"
                             "<!-- general: a GL default --> The default width is 1.0, so\n"
                             "lines are thin. Pixel (83, 416) is red, j8 and glColor3f aside.\n";
    std::vector<std::string> untied = untiedNumbers("p.md", page, {"is 500 x 500, a unit is 16.7 pixels", "(83,"});
    std::vector<std::string> expected = {"p.md:1: 3 in '# p: 3 corners'",
                                         "p.md:12: 416 in 'lines are thin. Pixel (83, 416) is red, j8 and glColor3f aside.'"};
    EXPECT_EQ(untied, expected);
}

} // namespace
