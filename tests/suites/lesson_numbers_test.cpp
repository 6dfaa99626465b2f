// Every number a lesson states is tied to a run: a figure test found it in a phrase it measured
// (EXPECT_LESSON_SAYS notes each such phrase, lessons.h), or it stands where the page's own
// checks cover it (a quoted source passage and the lines its link names), or in code. A sentence
// that is not about the program (a GL default, a general fact) says so in the page's source with
// "<!-- general: WHY -->" before it, which the reader does not see; its numbers, up to the end
// of that sentence, need no tie. CTest runs this after every figure test (a fixture), so a
// number changed in a page that no test measures, or a figure test that no longer runs, fails
// here, naming the page and line.
//
// Every rule a lesson states of GL is tied the same way. A rule sentence is a sentence of a
// page's prose (its paragraphs and list items; not its headings, tables, code, quoted
// sources, comments or tags) that names GL: a GL or GLU call (`glColor3fv`, `gluPerspective`),
// a GL_ constant, or the words GL, OpenGL, Mesa or llvmpipe, that is a statement (not an
// instruction, which starts with a verb such as Add, Change or Run, nor a question), outside the
// sections "Before you start" and "Recap", which name what the rest of the page teaches. Each
// of those names must lie in a phrase that a test found in the page after showing what it says
// (EXPECT_LESSON_SAYS in a lesson test: a program, a variant or a probe in the test process;
// tests/suites/lesson_NAME_test.cpp holds those of page NAME), or after a mark
// "<!-- general: WHY -->" in the same sentence whose WHY names the release or the system it is
// about (Mesa 25, Debian 13, Windows, another GL): what no GL here can show. A rule stated
// without naming GL is not found.
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <vector>

namespace {

using demo::Tie;

// The ties the tests noted for a page (lessons.h: "TEST<tab>PHRASE" a line).
std::vector<Tie> tiesOf(const std::string &dir, const std::string &page)
{
    std::vector<Tie> ties;
    std::ifstream in(dir + "/" + page + ".txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            ties.push_back(demo::tieOf(line));
    return ties;
}

// Phrases tied by no test in particular, for the checks' own cases.
std::vector<Tie> tied(const std::vector<std::string> &phrases)
{
    std::vector<Tie> ties;
    for (const std::string &p : phrases)
        ties.push_back(Tie{"", p});
    return ties;
}

// The tests named in `tests` (one entry a character of the page, "" where none) from `from` to
// `to`, each once, in the order they first come: " (tied there by A, B)", or "" where none.
std::string tiedThereBy(const std::vector<std::string> &tests, size_t from, size_t to)
{
    std::vector<std::string> names;
    for (size_t k = from; k < std::min(to, tests.size()); k++)
        if (!tests[k].empty() && std::find(names.begin(), names.end(), tests[k]) == names.end())
            names.push_back(tests[k]);
    std::string s;
    for (const std::string &n : names)
        s += (s.empty() ? " (tied there by " : ", ") + n;
    return s.empty() ? s : s + ")";
}

// Marks in covered each character of the page that a tied phrase spans, the page folded as the
// tests read it (each run of white space one space), and in testAt the test that tied it.
void coverTies(const std::string &page, const std::vector<Tie> &ties, std::vector<bool> &covered,
               std::vector<std::string> &testAt)
{
    testAt.assign(page.size(), "");
    std::string text;
    std::vector<size_t> at;   // each character of text's place in the page
    for (size_t i = 0; i < page.size(); i++) {
        if (!isspace((unsigned char)page[i])) {
            text += page[i];
            at.push_back(i);
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
            at.push_back(i);
        }
    }
    for (const Tie &tie : ties)
        for (size_t p = text.find(tie.phrase); p != std::string::npos; p = text.find(tie.phrase, p + 1))
            for (size_t k = 0; k < tie.phrase.size(); k++) {
                covered[at[p + k]] = true;
                if (testAt[at[p + k]].empty())
                    testAt[at[p + k]] = tie.test;
            }
}

// The numbers of page `page` (its text, named `where` in the messages, its first line
// `firstLine`) that nothing ties, each as "where:LINE: NUMBER in '...its context...'", followed
// by the tests that tied the rest of that line, where any did. `ties` are the phrases the tests
// found in it.
std::vector<std::string> untiedNumbers(const std::string &where, const std::string &page,
                                       const std::vector<Tie> &ties, size_t firstLine = 1)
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

    std::vector<std::string> testAt;
    coverTies(page, ties, covered, testAt);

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
                         page.substr(lineStart, lineEnd - lineStart) + "'" + tiedThereBy(testAt, lineStart, lineEnd));
    }
    return untied;
}

// Whether a mark "<!-- general: WHY -->" names a release or a system that no GL here shows.
bool namesAReleaseOrSystem(const std::string &why)
{
    static const std::regex other(R"(Mesa [0-9]|Debian [0-9]|release|Windows|Win32|Wine|another (GL|driver))");
    return std::regex_search(why, other);
}

// The rule sentences of page `page` (named `where`, its first line `firstLine`) that nothing
// ties, each as "where:LINE: '...the sentence...'" (with what is wrong with a mark, if it is
// that, and the tests that tied the rest of it, where any did). `ties` are the phrases the tests
// found in it.
std::vector<std::string> untiedRules(const std::string &where, const std::string &page,
                                     const std::vector<Tie> &ties, size_t firstLine = 1)
{
    // What is prose: every character but those of fenced blocks, headings, table rows, comments,
    // tags and link targets, which become spaces (line breaks kept, so lines still count).
    std::string prose = page;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < std::min(to, prose.size()); k++)
            if (prose[k] != '\n')
                prose[k] = ' ';
    };
    bool fenced = false, restated = false;
    for (size_t start = 0; start < page.size();) {
        size_t end = std::min(page.find('\n', start), page.size());
        std::string line = page.substr(start, end - start);
        size_t first = line.find_first_not_of(' ');
        std::string body = first == std::string::npos ? "" : line.substr(first);
        bool fence = body.rfind("```", 0) == 0;
        if (!fenced && line.rfind("## ", 0) == 0)
            restated = line == "## Before you start" || line == "## Recap";
        if (fence || fenced || restated || body.rfind("#", 0) == 0 || body.rfind("|", 0) == 0)
            blank(start, end);
        if (fence)
            fenced = !fenced;
        start = end + 1;
    }
    // The marks, and where each valid one covers to: the end of its sentence.
    std::vector<bool> marked(page.size(), false);
    std::vector<std::pair<size_t, std::string>> badMarks;   // a mark that names no release
    auto sentenceEnd = [&](size_t from) {
        size_t stop = from;
        while (stop < page.size() && !(strchr(".?!", page[stop]) && (stop + 1 == page.size() || isspace((unsigned char)page[stop + 1]))) &&
               page.compare(stop, 2, "\n\n") != 0)
            stop++;
        return stop;
    };
    for (size_t p = page.find("<!--"); p != std::string::npos; p = page.find("<!--", p + 4)) {
        size_t close = std::min(page.find("-->", p), page.size());
        blank(p, close + 3);
        if (page.compare(p, 13, "<!-- general:") != 0)
            continue;
        const std::string why = page.substr(p + 13, close - p - 13);
        if (namesAReleaseOrSystem(why))
            for (size_t k = close; k < sentenceEnd(close + 3); k++)
                marked[k] = true;
        else
            badMarks.push_back({close + 3, why});
    }
    static const std::regex hidden(R"(<[^>\n]*>|\]\([^)\n]*\))");
    for (std::sregex_iterator it(page.begin(), page.end(), hidden), end; it != end; ++it)
        blank(it->position(), it->position() + it->length());

    // What the ties cover.
    std::vector<bool> covered(page.size(), false);
    std::vector<std::string> testAt;
    coverTies(page, ties, covered, testAt);

    // The sentences of the prose: ended by a full stop, question or exclamation mark before
    // white space, a blank line or the start of a list item.
    std::vector<std::pair<size_t, size_t>> sentences;
    static const std::regex boundary(R"([.?!]\**(?=\s)|\n[ \t]*\n|\n(?=[ \t]*([-*]|[0-9]+\.) ))");
    size_t from = 0;
    for (std::sregex_iterator it(prose.begin(), prose.end(), boundary), end; it != end; ++it) {
        sentences.push_back({from, it->position() + it->length()});
        from = it->position() + it->length();
    }
    sentences.push_back({from, prose.size()});

    std::vector<std::string> untied;
    static const std::regex ruleWord(R"(\b(gl|glu)[A-Z][A-Za-z0-9]*|\bGL_[A-Z0-9_]+|\b(GL|OpenGL|Mesa|llvmpipe)\b)");
    for (const auto &[begin, finish] : sentences) {
        const std::string s = prose.substr(begin, finish - begin);
        bool rule = false, tied = true;
        for (std::sregex_iterator it(s.begin(), s.end(), ruleWord), end; it != end; ++it) {
            rule = true;
            for (size_t k = begin + it->position(); k < begin + it->position() + it->length(); k++)
                tied = tied && (covered[k] || marked[k]);
        }
        // An instruction or a question states no rule.
        // (A list item may start with a bold label: "**no-blend**: remove ...".)
        static const std::regex notAStatement(
            R"(^[\s*-]*(\*\*[^*\n]*\*\*:?\s*)?([Aa]dd|[Rr]emove|[Cc]hange|[Tt]ake|[Rr]eplace|[Rr]un|[Pp]ut|[Ss]wap|[Gg]ive|[Pp]redict|[Ss]et|[Dd]elete|[Mm]ove|[Mm]ake|[Cc]ompare|[Cc]ount|[Pp]ress|[Tt]ry)\b|\?\s*$)");
        if (!rule || tied || std::regex_search(s, notAStatement))
            continue;
        std::string why;
        for (const auto &[mark, what] : badMarks)
            if (mark >= begin && mark < finish)
                why = " (marked general: '" + what + "', which names no release or system)";
        size_t lead = s.find_first_not_of(" \n-*");
        size_t line = firstLine + std::count(page.begin(), page.begin() + begin + (lead == std::string::npos ? 0 : lead), '\n');
        std::string shown;
        for (char c : page.substr(begin + (lead == std::string::npos ? 0 : lead), finish - begin - (lead == std::string::npos ? 0 : lead)))
            if (!isspace((unsigned char)c) || (!shown.empty() && shown.back() != ' '))
                shown += isspace((unsigned char)c) ? ' ' : c;
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        untied.push_back(where + ":" + std::to_string(line) + ": '" + shown + "'" + why + tiedThereBy(testAt, begin, finish));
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
// Why the figures cannot all be tied on this GL; empty on the one they were measured on.
std::string notTheMeasuredGL()
{
    demo::ensureContext(GLUT_RGB, 16, 16);
    return NOT_THE_MEASURED_GL_HERE();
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

// The pages whose rule sentences are not yet all tied, the one place the rule check reads it:
// for these it requires only that the page still has untied rules (so that the list cannot
// outlive them) and prints them; every other page must have none.
const std::vector<std::string> kRulesNotYetTied = {};

class LessonRules : public ::testing::TestWithParam<std::string> {};

TEST_P(LessonRules, EveryRuleIsTiedToARunOrNamesItsReleaseOrSystem)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    if (std::string why = notTheMeasuredGL(); !why.empty())
        GTEST_SKIP() << why;
    const std::string name = GetParam();
    std::vector<std::string> untied =
        untiedRules("docs/lessons/" + name + ".md", demo::readFile(demo::sourceDir() + "/docs/lessons/" + name + ".md"),
                    tiesOf(DEMO_LESSON_TIES, name));
    std::string all;
    for (const std::string &u : untied)
        all += "  " + u + "\n";
    if (std::find(kRulesNotYetTied.begin(), kRulesNotYetTied.end(), name) != kRulesNotYetTied.end()) {
        EXPECT_FALSE(untied.empty()) << "every rule of docs/lessons/" << name
                                     << ".md is tied: take it out of kRulesNotYetTied";
        std::cout << "not yet tied, " << untied.size() << " rule sentences of docs/lessons/" << name << ".md:\n" << all;
        return;
    }
    EXPECT_TRUE(untied.empty()) << untied.size()
                                << " sentences that state what GL does and that no test tied (tie each in a "
                                   "lesson suite with EXPECT_LESSON_SAYS after showing it, or, for what no GL "
                                   "here can show, mark it <!-- general: WHY --> naming the release or system); "
                                   "a test that failed or was skipped ties nothing:\n"
                                << all;
}

INSTANTIATE_TEST_SUITE_P(Pages, LessonRules, ::testing::ValuesIn(pages()),
                         [](const auto &info) { return info.param; });

// The captions of programs.txt, which the gallery, the README and the lessons show beside the
// pictures: each number is a figure a test measured, or worked out from how the picture was made.
TEST(CaptionNumbers, EveryNumberIsTiedToARunOrToHowThePictureWasMade)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    if (std::string why = notTheMeasuredGL(); !why.empty())
        GTEST_SKIP() << why;
    std::vector<Tie> notes = tiesOf(DEMO_LESSON_TIES, "captions");   // the phrase: CAPTION<tab>TEXT
    std::istringstream table(demo::readFile(demo::sourceDir() + "/programs.txt"));
    std::string all;
    size_t count = 0, number = 0;
    for (std::string line; std::getline(table, line);) {
        number++;
        size_t bar = line.find(" | ");
        if (line.empty() || line[0] == '#' || bar == std::string::npos)
            continue;
        const std::string caption = line.substr(bar + 3);
        std::vector<Tie> ties;
        for (const Tie &note : notes)
            if (note.phrase.compare(0, caption.size() + 1, caption + "\t") == 0)
                ties.push_back(Tie{note.test, note.phrase.substr(caption.size() + 1)});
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

// Every phrase the lesson tests noted in this run names the test that found it, so that
// build/lesson-ties says which test checks which sentence.
TEST(LessonTies, EachPhraseNamesTheTestThatFoundIt)
{
    size_t phrases = 0;
    for (std::string page : pages()) {
        for (const Tie &t : tiesOf(DEMO_LESSON_TIES, page)) {
            phrases++;
            EXPECT_FALSE(t.test.empty()) << DEMO_LESSON_TIES << "/" << page << ".txt: '" << t.phrase << "' names no test";
        }
    }
    EXPECT_GT(phrases, 0u) << "no phrases noted in " << DEMO_LESSON_TIES << ": the lesson tests did not run before this";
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
    std::vector<std::string> untied = untiedNumbers("p.md", page, tied({"is 500 x 500, a unit is 16.7 pixels", "(83,"}));
    std::vector<std::string> expected = {"p.md:1: 3 in '# p: 3 corners'",
                                         "p.md:12: 416 in 'lines are thin. Pixel (83, 416) is red, j8 and glColor3f aside.'"};
    EXPECT_EQ(untied, expected);
}

// The rule check itself, on a small page: a sentence naming GL that a phrase ties, or that a
// mark names a release for, passes; one that nothing ties is named with its line, and so is one
// whose mark names no release. Headings, code, tables and sentences that name no GL are not read.
TEST(LessonRuleCheck, NamesEveryRuleThatNothingTies)
{
    const std::string page = "# GL draws: `glBegin`\n"
                             "\n"
                             "A list records `glColor3fv` with its value. GL draws it\n"
                             "red. The row moves on.\n"
                             "\n"
                             "- <!-- general: what Mesa 25 does --> Mesa 25 applies it at once.\n"
                             "- <!-- general: a GL fact --> GL uses the normal as given.\n"
                             "\n"
                             "| `glClear` | clears |\n"
                             "```cpp\n"
                             "glColor3f(1, 0, 0); // GL\n"
                             "```\n"
                             "[a link](../glFoo.md) and `GL_COMPILE` only records; nothing\n"
                             "else. OpenGL 3.3 core has no lists. Change `glColor3f` to\n"
                             "blue. Does GL draw it?\n"
                             "- **no-blend**: remove `glEnable(GL_BLEND)`.\n"
                             "\n"
                             "## Recap\n"
                             "\n"
                             "GL lists record calls.\n"
                             "\n"
                             "## Next\n"
                             "\n"
                             "GL is read again here.\n";
    std::vector<std::string> untied =
        untiedRules("p.md", page, tied({"A list records `glColor3fv` with its value.", "`GL_COMPILE` only records;"}));
    std::vector<std::string> expected = {
        "p.md:3: 'GL draws it red.'",
        "p.md:7: 'GL uses the normal as given.' (marked general: ' a GL fact ', which names no release or system)",
        "p.md:14: 'OpenGL 3.3 core has no lists.'", "p.md:24: 'GL is read again here.'"};
    EXPECT_EQ(untied, expected);
}

// The checks name the tests that tied the rest of an untied number's line, or of an untied rule's
// sentence, so that the test to extend is found: each once, in the page's order.
TEST(LessonNumberCheck, NamesTheTestsThatTiedTheRestOfTheLine)
{
    const std::string page = "Pixel (83, 416) is red and (90, 12) is blue.\n"
                             "GL draws it red, as `glColor3f` says. Nothing here.\n";
    const std::vector<Tie> ties = {Tie{"Red.Pixel", "(83,"}, Tie{"Blue.Pixel", "(90, 12) is blue"}, Tie{"Red.Pixel", "is red"},
                                   Tie{"Colour.Call", "`glColor3f` says"}};
    std::vector<std::string> numbers = untiedNumbers("p.md", page, ties);
    EXPECT_EQ(numbers, std::vector<std::string>{"p.md:1: 416 in 'Pixel (83, 416) is red and (90, 12) is blue.' "
                                                "(tied there by Red.Pixel, Blue.Pixel)"});
    std::vector<std::string> rules = untiedRules("p.md", page, ties);
    EXPECT_EQ(rules, std::vector<std::string>{"p.md:2: 'GL draws it red, as `glColor3f` says.' (tied there by Colour.Call)"});
}

} // namespace
