// The lessons in docs/lessons: one page per program of programs.txt, its headings in the order
// every lesson follows, every quoted source passage equal to the lines it names, and every
// relative link and picture present. A failure names the page, the line and what differs.
#include "actions.h"
#include "checks.h"
#include "gallery.h"
#include "lessons.h"
#include "scene.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <vector>

using demo::Image;

namespace {

// Relative to the project's root, so callers put a root in front before opening a page, while
// messages use it as it stands. fromRoot's default folder spells out the same two parts, so the
// two must change together.
const std::string kLessonDir = "docs/lessons";

// A file that cannot be opened and an empty file both give no lines; `found` is what tells them
// apart. getline drops the newline, so a newline at the end of the file adds no extra line and
// index i is line i + 1.
std::vector<std::string> readLines(const std::string &path, bool *found = nullptr)
{
    std::ifstream in(path);
    if (found)
        *found = (bool)in;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// True for a regular file only: a link that leads to a folder counts as missing.
bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path relative to a page's folder (docs/lessons unless another is given), as a link gives
// it, made a path from the project's root: "../gallery/x.png" is "docs/gallery/x.png"; empty
// when it leaves the project.
std::string fromRoot(const std::string &link, std::vector<std::string> parts = {"docs", "lessons"})
{
    // `parts` works as a stack of folders, taken by value so that the pops below never reach the
    // caller's vector. From docs/lessons, "../../selection/overlap_pick.cpp" pops both folders and
    // pushes two names, which gives "selection/overlap_pick.cpp".
    std::stringstream in(link);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part == "..") {
            // Must come before the pop, since pop_back on an empty vector is undefined. From
            // docs/lessons the third ".." ends up here.
            if (parts.empty())
                return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // Empty parts and "." are passed over, so "./a//b" resolves like "a/b".
            parts.push_back(part);
        }
    }
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The headings every lesson has, in order; "The maths" may be left out where there is none.
struct Heading {
    // The whole line with its # signs; lessonProblems compares it for equality, so a different
    // level or a trailing space is a different heading.
    std::string text;
    bool optional;
};
const std::vector<Heading> kFormat = {
    {"## Before you start", false}, {"## The idea", false},       {"## The maths", true},
    {"## The key calls", false},    {"## Pictures", false},       {"## Experiments", false},
    {"## Pitfalls", false},         {"### In GL itself", false},  {"### In one driver", false},
    {"## In core-profile GL", false}, {"## Questions", false},  {"## Exercises", false},
    {"## Recap", false}};

// The lessons in the order of the README's path ("## Start here"), from its numbered links.
std::vector<std::string> lessonPath(const std::string &root)
{
    std::vector<std::string> path;
    bool inPath = false;
    static const std::regex stepRe(R"(^[0-9]+\. \[([a-z_]+)\]\(docs/lessons/([a-z_]+)\.md\))");
    std::ifstream in(root + "/README.md");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inPath = line == "## Start here";
        std::smatch m;
        if (inPath && std::regex_search(line, m, stepRe) && m[1] == m[2])
            path.push_back(m[1]);
    }
    return path;
}

// The text of a program's sources, folded: FOLDER/NAME.cpp (or core/NAME.cpp for a twin) and
// each project header it includes with the source beside it, looked for in its own folder and
// in common/.
std::string sourcesOf(const std::string &root, const std::string &folder, const std::string &file)
{
    std::string text = demo::readFile(root + "/" + folder + "/" + file);
    std::string all = text;
    static const std::regex includeRe(R"re(#include "([a-z_]+)\.h")re");
    for (std::sregex_iterator it(text.begin(), text.end(), includeRe), end; it != end; ++it)
        for (const std::string &dir : {folder, std::string("common")})
            for (const char *ext : {".h", ".cpp"})
                all += "\n" + demo::readFile(root + "/" + dir + "/" + (*it)[1].str() + ext);
    return demo::folded(all);
}

// The cells of a table row, "| a | b `x \| y` | c |": split at the bars that are not escaped.
std::vector<std::string> cellsOf(const std::string &row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t k = 1; k < row.size(); k++) {
        if (row[k] == '|' && row[k - 1] != '\\') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[k];
        }
    }
    return cells;
}

// The code spans of a table cell, an escaped bar in them read as a bar.
std::vector<std::string> codeIn(const std::string &cell)
{
    std::vector<std::string> spans;
    static const std::regex spanRe("`([^`]+)`");
    for (std::sregex_iterator it(cell.begin(), cell.end(), spanRe), end; it != end; ++it) {
        std::string code = (*it)[1];
        for (size_t at = code.find("\\|"); at != std::string::npos; at = code.find("\\|", at))
            code.erase(at, 1);
        spans.push_back(demo::folded(code));
    }
    return spans;
}

// A glossary entry: its heading's anchor and the forms of the word a lesson may use.
struct Term {
    // Compared character for character with what follows "glossary.md#" in a lesson's link.
    std::string anchor;
    // Searched for in text that proseOf has made lower case, so a form must be written in lower
    // case to be found. Plurals need a form of their own, because wordAt accepts whole words only.
    std::vector<std::string> forms;
};

// The glossary's entries: "### Term" headings, each followed by "<!-- forms: a, b -->".
std::vector<Term> glossaryTerms(const std::string &root)
{
    std::vector<Term> terms;
    std::vector<std::string> lines = readLines(root + "/docs/lessons/glossary.md");
    // Stops one line early so that lines[i + 1] exists. Writing the bound as i + 1 < size also
    // keeps an empty file from wrapping the unsigned subtraction size - 1.
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        // rfind with position 0 can match at the start only, so it is a prefix test; this file
        // uses it that way throughout. A ### heading without a forms comment directly below it is
        // no entry.
        if (lines[i].rfind("### ", 0) != 0 || lines[i + 1].rfind("<!-- forms: ", 0) != 0)
            continue;
        Term t;
        // "### Hit record" becomes "hit-record": substr(4) drops the "### ", and characters other
        // than letters, digits, spaces and hyphens disappear.
        for (char c : lines[i].substr(4))   // the anchor a heading gets: lower case, spaces as -
            if (isalnum((unsigned char)c) || c == ' ' || c == '-')
                t.anchor += c == ' ' ? '-' : (char)tolower((unsigned char)c);
        // 12 is the length of "<!-- forms: ", so the substring begins at the first form, and
        // taking 12 off the position of " -->" turns that position into a length.
        std::string list = lines[i + 1].substr(12, lines[i + 1].rfind(" -->") - 12);
        std::stringstream in(list);
        // The blank after each comma is dropped, so "a, b" gives "a" and "b". A form needs at
        // least one character that is not a space, as substr throws when find_first_not_of finds
        // none.
        for (std::string f; std::getline(in, f, ',');)
            t.forms.push_back(f.substr(f.find_first_not_of(' ')));
        terms.push_back(t);
    }
    return terms;
}

// The prose of a line: inline code, link targets, HTML tags and comments blanked with spaces
// (so that columns stay), lower case.
std::string proseOf(const std::string &line)
{
    // The matches are found in `line` and blanked in this copy, so the regex iterator never walks
    // over text that is being changed.
    std::string out = line;
    // The second alternative starts at the "]", so a link's text stays and only its target goes:
    // "[hit record](glossary.md#hit-record)" keeps "[hit record". Without that, the anchor itself
    // could count as a use of the word.
    static const std::regex hidden(R"(`[^`]*`|\]\([^)]*\)|<[^>]*>)");
    for (std::sregex_iterator it(line.begin(), line.end(), hidden), end; it != end; ++it)
        for (size_t k = 0; k < (size_t)it->length(); k++)
            out[it->position() + k] = ' ';
    for (char &c : out)
        c = (char)tolower((unsigned char)c);
    return out;
}

// Tells whether the `length` characters from `at` stand as a word of their own. Letters, digits
// and underscores on either side rule it out: "hit record" is not found in "hit records". A hyphen
// does count as a border.
bool wordAt(const std::string &text, size_t at, size_t length)
{
    auto letter = [&](size_t k) { return isalnum((unsigned char)text[k]) || text[k] == '_'; };
    // The bounds are tested before the neighbours are read, so a word at the very start or end of
    // the line never indexes outside the text.
    return (at == 0 || !letter(at - 1)) && (at + length >= text.size() || !letter(at + length));
}

// What is wrong with the page `page` (its lines), the lesson of program `name`; each problem
// names the page and the line. `root` is where the project's files are.
std::vector<std::string> lessonProblems(const std::string &name, const std::vector<std::string> &page,
                                        const std::string &root)
{
    std::vector<std::string> problems;
    const std::string where = kLessonDir + "/" + name + ".md";
    auto problem = [&](size_t line, const std::string &what) {
        problems.push_back(where + ":" + std::to_string(line + 1) + ": " + what);
    };

    // Headings outside code blocks, in order.
    std::vector<std::pair<size_t, std::string>> headings;
    bool inFence = false;
    for (size_t i = 0; i < page.size(); i++) {
        if (page[i].rfind("```", 0) == 0)
            inFence = !inFence;
        else if (!inFence && page[i].rfind("#", 0) == 0)
            headings.push_back({i, page[i]});
    }
    if (headings.empty() || headings[0].second.rfind("# " + name + ": ", 0) != 0)
        problem(headings.empty() ? 0 : headings[0].first,
                "the page must open with the heading \"# " + name + ": a short title\"");
    size_t next = 0;   // the next heading of the format
    for (size_t h = 1; h < headings.size(); h++) {
        const auto &[line, text] = headings[h];
        bool ownSubheading = text.rfind("### ", 0) == 0 &&
                             std::none_of(kFormat.begin(), kFormat.end(), [&](const Heading &f) { return f.text == text; });
        if (ownSubheading)   // a section's own subdivision, such as one experiment
            continue;
        size_t k = next;
        while (k < kFormat.size() && kFormat[k].text != text && kFormat[k].optional)
            k++;
        if (k < kFormat.size() && kFormat[k].text == text) {
            next = k + 1;
            continue;
        }
        problem(line, "heading \"" + text + "\" where the format has \"" +
                          (next < kFormat.size() ? kFormat[next].text : std::string("no more headings")) + "\"");
        return problems;   // the rest would only repeat this
    }
    while (next < kFormat.size() && kFormat[next].optional)
        next++;
    if (next < kFormat.size())
        problem(page.size() ? page.size() - 1 : 0, "the heading \"" + kFormat[next].text + "\" is missing");

    // The recap: a table of the key calls, each row a call of the program's sources, what it
    // does, and what the twin's sources hold instead; then the links to the lessons before and
    // after this one on the README's path (its start for the first, the glossary after the last).
    size_t recap = 0;
    for (const auto &[line, text] : headings)
        if (text == "## Recap")
            recap = line;
    if (recap) {
        const demo::Program &program = demo::program(name);
        const std::string own = sourcesOf(root, program.folder, name + ".cpp");
        const std::string twin = program.twin.empty() ? "" : sourcesOf(root, "core", program.twin + ".cpp");
        int rows = 0;
        std::string previous, following;
        for (size_t i = recap + 1; i < page.size(); i++) {
            if (page[i].rfind("Previous: ", 0) == 0) {
                static const std::regex linksRe(R"(^Previous: [^\n]*?\]\(([^)]+)\)[^\n]*Next: [^\n]*?\]\(([^)]+)\))");
                std::smatch m;
                if (std::regex_search(page[i], m, linksRe))
                    previous = m[1], following = m[2];
                else
                    problem(i, "the recap's last line must link the previous lesson, then (after \"Next: \") the next");
                continue;
            }
            if (page[i].rfind("|", 0) != 0 || page[i].rfind("|---", 0) == 0)
                continue;
            if (rows++ == 0)   // the table's head
                continue;
            std::vector<std::string> cells = cellsOf(page[i]);
            if (cells.size() != 3) {
                problem(i, "a row of the recap's table has " + std::to_string(cells.size()) +
                               " cells, not 3 (the call, what it does here, what the twin does instead)");
                continue;
            }
            std::vector<std::string> calls = codeIn(cells[0]), instead = codeIn(cells[2]);
            if (calls.empty() || instead.empty())
                problem(i, "a row of the recap's table names no call in `code` in its first or its last cell");
            for (const std::string &c : calls)
                if (own.find(c) == std::string::npos)
                    problem(i, "the recap names `" + c + "`, which " + program.folder + "/" + name + ".cpp does not hold");
            for (const std::string &c : instead)
                if (twin.find(c) == std::string::npos)
                    problem(i, "the recap gives `" + c + "` as the twin's, which core/" + program.twin + ".cpp does not hold");
        }
        if (rows < 2)
            problem(recap, "the recap has no table of the key calls");
        std::vector<std::string> path = lessonPath(root);
        auto at = std::find(path.begin(), path.end(), name);
        if (at == path.end()) {
            problem(recap, "the README's path (## Start here) does not lead to " + name);
        } else {
            std::string before = at == path.begin() ? "../../README.md#start-here" : *(at - 1) + ".md";
            std::string after = at + 1 == path.end() ? "glossary.md" : *(at + 1) + ".md";
            if (previous != before || following != after)
                problem(recap, "the recap links " + (previous.empty() ? "nothing" : previous) + " before and " +
                                   (following.empty() ? "nothing" : following) + " after this lesson, where the README's path has " +
                                   before + " and " + after);
        }
    }

    // Source quotes: [PATH, lines A-B](../../PATH#LA-LB) or [PATH, line A](../../PATH#LA), then
    // a ```cpp block of exactly those lines.
    static const std::regex quoteRe(R"(\[([\w./-]+), lines? (\d+)(?:-(\d+))?\]\(([^)#\s]+)(?:#([^)\s]*))?\))");
    for (size_t i = 0; i < page.size(); i++) {
        for (std::sregex_iterator it(page[i].begin(), page[i].end(), quoteRe), end; it != end; ++it) {
            const std::smatch &m = *it;
            std::string path = m[1], target = m[4], anchor = m[5];
            int a = std::stoi(m[2]), b = m[3].matched ? std::stoi(m[3]) : a;
            std::string wantAnchor = m[3].matched ? "L" + std::to_string(a) + "-L" + std::to_string(b)
                                                  : "L" + std::to_string(a);
            if (fromRoot(target) != path)
                problem(i, "the quote of " + path + " links to " + target + ", not to ../../" + path);
            if (anchor != wantAnchor)
                problem(i, "the quote of " + path + ", lines " + std::to_string(a) + "-" + std::to_string(b) +
                               " links to #" + anchor + ", not to #" + wantAnchor);
            if (i + 1 >= page.size() || page[i + 1] != "```cpp") {
                problem(i, "the quote of " + path + " is not followed by a ```cpp block on the next line");
                continue;
            }
            std::vector<std::string> quoted;
            size_t j = i + 2;
            for (; j < page.size() && page[j].rfind("```", 0) != 0; j++)
                quoted.push_back(page[j]);
            if (j == page.size())
                problem(i + 1, "the code block of the quote of " + path + " is not closed");
            bool found;
            std::vector<std::string> source = readLines(root + "/" + path, &found);
            if (!found) {
                problem(i, "the quoted file " + path + " does not exist");
                continue;
            }
            if (a < 1 || b < a || (size_t)b > source.size()) {
                problem(i, path + " has no lines " + std::to_string(a) + "-" + std::to_string(b) +
                               " (it has " + std::to_string(source.size()) + ")");
                continue;
            }
            std::vector<std::string> want(source.begin() + (a - 1), source.begin() + b);
            for (size_t k = 0; k < std::max(want.size(), quoted.size()); k++) {
                std::string w = k < want.size() ? want[k] : "(no line)";
                std::string q = k < quoted.size() ? quoted[k] : "(no line)";
                if (w != q) {
                    problem(i + 2 + k, "the quote of " + path + " has \"" + q + "\" where line " +
                                           std::to_string(a + k) + " is \"" + w + "\"");
                    break;
                }
            }
        }
    }

    // Every picture says what it shows, in its alt text.
    static const std::regex imgRe(R"re(<img\b[^>]*>|!\[([^\]]*)\]\([^)]*\.(png|webp|svg)\))re");
    static const std::regex altRe(R"re(\balt="([^"]+)")re");
    inFence = false;
    for (size_t i = 0; i < page.size(); i++) {
        if (page[i].rfind("```", 0) == 0)
            inFence = !inFence;
        for (std::sregex_iterator it(page[i].begin(), page[i].end(), imgRe), end; !inFence && it != end; ++it) {
            std::string tag = (*it)[0];
            bool said = tag[0] == '<' ? std::regex_search(tag, altRe) : (*it)[1].length() > 0;
            if (!said)
                problem(i, "the picture " + tag + " has no alt text saying what it shows");
            if (tag[0] == '<' && tag.find(" src=\"") == std::string::npos)
                problem(i, "the picture " + tag + " has no src=\"...\": it shows nothing");
        }
    }

    // Questions: at least two, each answer folded away in <details> with a <summary>.
    size_t questions = 0;
    for (size_t i = 0; i < page.size(); i++)
        if (page[i] == "## Questions")
            questions = i;
    if (questions) {
        int answers = 0;
        for (size_t i = questions; i < page.size() && (i == questions || page[i].rfind("## ", 0) != 0); i++) {
            if (page[i].find("<details>") == std::string::npos)
                continue;
            answers++;
            if (page[i].find("<summary>") == std::string::npos)
                problem(i, "an answer's <details> has no <summary> on its line");
        }
        if (answers < 2)
            problem(questions, "the questions need at least two answers, each folded away in <details>");
    }

    // Exercises: each the learner writes code for, its model answer folded away in <details>
    // and kept as an experiment of this program, which the answer's `./demos try` runs.
    size_t exercises = 0, end = page.size();
    for (size_t i = 0; i < page.size(); i++) {
        if (page[i] == "## Exercises")
            exercises = i;
        else if (exercises && i > exercises && page[i].rfind("## ", 0) == 0 && end == page.size())
            end = i;
    }
    if (exercises) {
        int answers = 0;
        bool open = false, tried = false;
        for (size_t i = exercises; i < end; i++) {
            if (page[i].find("<details>") != std::string::npos)
                open = true, tried = false;
            if (open && page[i].find("`./demos try " + name + " ") != std::string::npos)
                tried = true;
            if (open && page[i].find("</details>") != std::string::npos) {
                open = false;
                answers++;
                if (!tried)
                    problem(i, "an exercise's answer gives no `./demos try " + name + " EXP` that runs it");
            }
        }
        if (answers == 0)
            problem(exercises, "the exercises need a model answer, folded away in <details>");
    }

    // A word of the glossary is linked to its entry where the page first uses it (the title and
    // headings aside).
    for (const Term &t : glossaryTerms(root)) {
        size_t firstLine = 0, firstAt = std::string::npos;
        std::string firstForm;
        inFence = false;
        for (size_t i = 1; i < page.size() && firstAt == std::string::npos; i++) {
            if (page[i].rfind("```", 0) == 0)
                inFence = !inFence;
            if (inFence || page[i].rfind("```", 0) == 0 || page[i].rfind("#", 0) == 0)
                continue;
            std::string prose = proseOf(page[i]);
            for (const std::string &f : t.forms)
                for (size_t at = prose.find(f); at != std::string::npos; at = prose.find(f, at + 1))
                    if (wordAt(prose, at, f.size()) && at < firstAt) {
                        firstAt = at, firstLine = i, firstForm = f;
                        break;
                    }
        }
        if (firstAt == std::string::npos)
            continue;
        // The use must lie in the text of a link to the entry: [.. use ..](glossary.md#anchor).
        const std::string &line = page[firstLine];
        size_t open = line.rfind('[', firstAt), close = line.find("](", firstAt);
        bool linked = open != std::string::npos && close != std::string::npos &&
                      line.find(']', open) == close &&
                      line.compare(close + 2, 13 + t.anchor.size(), "glossary.md#" + t.anchor + ")") == 0;
        if (!linked)
            problem(firstLine, "the first use of \"" + firstForm + "\" is not linked to the glossary "
                               "(glossary.md#" + t.anchor + ")");
    }

    // Relative links and pictures: [text](target), ![caption](target), <img src="target">.
    static const std::regex linkRe(R"re(\]\(([^)\s]+)\)|<img[^>]*\bsrc="([^"]+)")re");
    inFence = false;
    for (size_t i = 0; i < page.size(); i++) {
        if (page[i].rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        for (std::sregex_iterator it(page[i].begin(), page[i].end(), linkRe), end; it != end; ++it) {
            std::string target = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0 || target[0] == '#')
                continue;
            std::string file = target.substr(0, target.find('#'));
            std::string path = fromRoot(file);
            if (path.empty() || !fileExists(root + "/" + path))
                problem(i, "the link target " + target + " does not exist (" +
                               (path.empty() ? "outside the project" : path) + ")");
        }
    }
    return problems;
}

// Puts each problem on an indented line of its own. No problems give an empty string, which the
// checker's own test compares with "".
std::string joined(const std::vector<std::string> &problems)
{
    std::string out;
    for (const std::string &p : problems)
        out += "\n  " + p;
    return out;
}

// The parameter is a program's name, so a failing lesson shows up under that name. All TEST_P
// cases of this fixture share the one instantiation below.
class Lesson : public ::testing::TestWithParam<std::string> {};

TEST_P(Lesson, FollowsTheFormatQuotesItsSourcesExactlyAndLinksOnlyToWhatExists)
{
    const std::string &name = GetParam();
    bool found;
    std::vector<std::string> page = readLines(demo::sourceDir() + "/" + kLessonDir + "/" + name + ".md", &found);
    // ASSERT leaves the test here, so a missing page gives this one message and not a list of
    // missing headings.
    ASSERT_TRUE(found) << kLessonDir << "/" << name << ".md is missing: every program of programs.txt has a lesson";
    std::vector<std::string> problems = lessonProblems(name, page, demo::sourceDir());
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << joined(problems);
}

// The name goes unchanged into the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Programs, Lesson, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The commands a lesson gives a learner work as written: each `./demos run` or `./demos try`
// names a program (or, to run, a program's twin), an experiment of it and actions that ./demos
// takes; and each experiment of
// the lesson's program is shown there, its command and its picture.
TEST_P(Lesson, CommandsItGivesWorkAndItShowsEveryExperiment)
{
    const demo::Program &program = demo::program(GetParam());
    bool found;
    std::vector<std::string> page = readLines(demo::sourceDir() + "/" + kLessonDir + "/" + program.name + ".md", &found);
    ASSERT_TRUE(found) << kLessonDir << "/" << program.name << ".md is missing";
    std::string text;
    static const std::regex commandRe(R"(\./demos (run|try) ([^`\n]*))");
    for (size_t i = 0; i < page.size(); i++) {
        text += page[i] + "\n";
        for (std::sregex_iterator it(page[i].begin(), page[i].end(), commandRe), end; it != end; ++it) {
            std::string where = kLessonDir + "/" + program.name + ".md:" + std::to_string(i + 1) + ": ";
            std::stringstream in((*it)[2].str().substr(0, (*it)[2].str().find('#')));
            std::vector<std::string> words;
            for (std::string w; in >> w;)
                words.push_back(w);
            if (words.empty() || words[0] == "NAME")   // the form itself, not a command
                continue;
            // A core-profile twin runs as its original, with its original's actions; it has no
            // experiments and no sums in memory to ask for.
            const demo::Program *twinOf = (*it)[1] == "run" ? demo::originalOf(words[0]) : nullptr;
            const bool twin = twinOf != nullptr;
            const std::string original = twin ? twinOf->name : words[0];
            const std::vector<std::string> names = demo::programNames();
            if (std::find(names.begin(), names.end(), original) == names.end()) {
                ADD_FAILURE() << where << "\"" << (*it)[0] << "\" names no program";
                continue;
            }
            size_t firstAction = 1;
            if ((*it)[1] == "try" && words.size() > 1) {
                const demo::Program &p = demo::program(words[0]);
                bool known = std::any_of(p.experiments.begin(), p.experiments.end(),
                                         [&](const demo::Experiment &e) { return e.name == words[1]; });
                EXPECT_TRUE(known) << where << words[0] << " has no experiment " << words[1];
                firstAction = 2;
            }
            if (firstAction < words.size() && words[firstAction] == "--accum") {
                EXPECT_TRUE(!twin && demo::program(original).readsBack) << where << words[0] << " does not accumulate";
                EXPECT_TRUE(firstAction + 1 < words.size() && words[firstAction + 1] == "memory")
                    << where << "--accum takes memory";
                firstAction += 2;
            }
            std::vector<std::string> actions(words.begin() + std::min(firstAction, words.size()), words.end());
            EXPECT_EQ(demo::actionProblem(demo::actionsFromWords(actions)), "")
                << where << "the actions of \"" << (*it)[0] << "\"";
        }
    }
    for (const demo::Experiment &e : program.experiments) {
        EXPECT_NE(text.find("./demos try " + program.name + " " + e.name), std::string::npos)
            << "the lesson does not give the command of the experiment " << e.name;
        std::string file = program.name + "-try-" + e.name + ".png";
        if (program.magnify > 1)   // a small window's pictures are shown magnified
            file = file.substr(0, file.size() - 4) + "-x" + std::to_string(program.magnify) + ".png";
        EXPECT_NE(text.find("../gallery/" + file), std::string::npos)
            << "the lesson does not show the picture of the experiment " << e.name << " (" << file << ")";
    }
}

// Pictures set side by side (their tags on one line, or on lines one after the other) show a
// change: they must differ, unless the text after them says they look alike, and a variant's
// picture comes after the unchanged program's.
struct PictureGroup {
    // Index of the first picture's line, counted from 0; the test adds 1 when it prints it.
    size_t line;
    std::vector<std::string> files;   // from the project's root
    std::string after;                // the paragraph after them, folded, lower case
};

std::vector<PictureGroup> pictureGroups(const std::vector<std::string> &page)
{
    // regex_match has to cover the whole line, so a line with any text beside its pictures does
    // not belong to a group.
    static const std::regex onlyImgs(R"re(^\s*(<img\b[^>]*>\s*)+$)re");
    static const std::regex srcRe(R"re(<img\b[^>]*\bsrc="([^"]+\.png)")re");
    std::vector<PictureGroup> groups;
    for (size_t i = 0; i < page.size(); i++) {
        if (!std::regex_match(page[i], onlyImgs))
            continue;
        PictureGroup g{i, {}, ""};
        // Moves the outer loop's own i, as do the two loops after it: first over the picture
        // lines, then the blank lines, then the paragraph up to the next blank line.
        for (; i < page.size() && std::regex_match(page[i], onlyImgs); i++)
            for (std::sregex_iterator it(page[i].begin(), page[i].end(), srcRe), end; it != end; ++it)
                g.files.push_back(fromRoot((*it)[1]));
        while (i < page.size() && page[i].empty())
            i++;
        for (; i < page.size() && !page[i].empty(); i++)
            g.after += page[i] + " ";
        g.after = demo::folded(g.after);
        for (char &c : g.after)
            c = (char)tolower((unsigned char)c);
        // A single picture has nothing to be compared with. Only .png sources are counted.
        if (g.files.size() > 1)
            groups.push_back(g);
        // i already stands on the line after the paragraph; the step back makes up for the outer
        // loop's i++, so that line is not skipped. At least one picture line was consumed, so i
        // cannot be 0 here.
        i--;
    }
    return groups;
}

TEST_P(Lesson, PicturesSideBySideDifferWhereTheTextSaysSo)
{
    const std::string &name = GetParam();
    // `found` is not asked for: a missing page has no lines and so no groups, and the format test
    // reports it.
    std::vector<std::string> page = readLines(demo::sourceDir() + "/" + kLessonDir + "/" + name + ".md");
    for (const PictureGroup &g : pictureGroups(page)) {
        std::string where = kLessonDir + "/" + name + ".md:" + std::to_string(g.line + 1) + ": ";
        bool alike = false;
        // The phrases are in lower case because pictureGroups has lowered the paragraph they are
        // searched in.
        for (const char *w : {"alike", "the same picture", "nothing changes", "changes nothing", "no change"})
            alike = alike || g.after.find(w) != std::string::npos;
        std::vector<demo::Image> pictures(g.files.size());
        for (size_t k = 0; k < g.files.size(); k++)
            ASSERT_TRUE(pictures[k].load(demo::sourceDir() + "/" + g.files[k])) << where << "no picture " << g.files[k];
        // Each picture is compared with the first, not with its neighbour, so the second and third
        // of a group may equal each other.
        for (size_t k = 1; k < g.files.size(); k++) {
            bool same = demo::samePicture(pictures[k], pictures[0], demo::kTolerance);
            // Works in both directions: pictures that match need one of the phrases, and a
            // paragraph with one of the phrases needs pictures that match within the tolerance.
            EXPECT_EQ(same, alike) << where << g.files[0] << " and " << g.files[k]
                                   << (alike ? " differ, though the text says they look alike"
                                             : " are the same picture, though the text after them does not say so")
                                   << ": " << g.after.substr(0, 200);
        }
        // The order is judged for pairs only; a longer row passes whatever its order.
        if (g.files.size() == 2) {
            bool variantFirst = g.files[0].find("-try-") != std::string::npos &&
                                g.files[1].find("-try-") == std::string::npos;
            EXPECT_FALSE(variantFirst) << where << "the changed program's picture " << g.files[0]
                                       << " comes before the unchanged one's; the order is unchanged, then changed";
        }
    }
}

// The start of the path through the lessons (the top README) and the glossary: their links
// exist, and the path leads to every lesson and to the glossary.
TEST(LessonIndex, PathLinksEveryLessonAndTheGlossary)
{
    struct Page {
        std::string file;
        // Passed to fromRoot as its starting stack. The README's is empty, so its links start at
        // the root and a leading ".." already leaves the project.
        std::vector<std::string> folder;   // where its links start
    };
    for (const Page &page : {Page{"README.md", {}}, Page{std::string(kLessonDir) + "/glossary.md", {"docs", "lessons"}}}) {
        SCOPED_TRACE(page.file);
        bool found;
        std::vector<std::string> lines = readLines(demo::sourceDir() + "/" + page.file, &found);
        ASSERT_TRUE(found) << page.file << " is missing";
        // Group 1 stops before a # and needs a character, so a link to a heading on the same page
        // does not match and is not looked up.
        static const std::regex linkRe(R"(\]\(([^)\s#]+)(#[^)\s]*)?\))");
        std::string text;
        for (size_t i = 0; i < lines.size(); i++) {
            text += lines[i] + "\n";
            for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), linkRe), end; it != end; ++it) {
                std::string target = (*it)[1];
                if (target.find("://") != std::string::npos)
                    continue;
                std::string path = fromRoot(target, page.folder);
                EXPECT_TRUE(!path.empty() && fileExists(demo::sourceDir() + "/" + path))
                    << page.file << ":" << i + 1 << ": the link target " << target << " does not exist";
            }
        }
        if (page.file == "README.md") {
            // The search is for the exact link, closing parenthesis included, so a link with an
            // anchor after ".md" does not count as the way to a lesson.
            for (const std::string &name : demo::programNames())
                EXPECT_NE(text.find("](docs/lessons/" + name + ".md)"), std::string::npos)
                    << "README.md does not link the lesson " << name << ".md";
            EXPECT_NE(text.find("](docs/lessons/glossary.md)"), std::string::npos)
                << "README.md does not link the glossary";
        }
    }
}

// The glossary's level names the tolerance the suite's colour checks really allow.
// The tolerance the suite compares colours with is the tests' own: tests/README.md gives it,
// and the glossary, written for learners, does not talk of the suite.
TEST(LessonIndex, TheSuitesToleranceIsGivenByTheTestsReadmeNotTheGlossary)
{
    const std::string readme = demo::readFile(demo::sourceDir() + "/tests/README.md");
    EXPECT_NE(readme.find("`kTolerance = " + std::to_string(demo::kTolerance) + "`"), std::string::npos);
    const std::string glossary = demo::readFile(demo::sourceDir() + "/" + kLessonDir + "/glossary.md");
    EXPECT_EQ(glossary.find("The suite compares"), std::string::npos);
}

// A caption says what its picture is as the table makes it: how long each frame is shown, which
// frames of a drawn run, which passes, how large an edge is magnified, the window a resize
// gives, the pixel a press is at.
TEST(Captions, SayHowTheirPicturesAreMade)
{
    // Compares a caption's coordinates with the clicks in the actions: "click 0 40 60" asks for
    // "(40, 60)". Captions without " at (" make no such claim and are left alone. With several
    // clicks it is enough that one of them is named.
    auto clicksSaid = [](const std::string &caption, const std::string &actions) {
        static const std::regex click(R"(click [0-9] ([0-9]+) ([0-9]+))");
        if (caption.find(" at (") == std::string::npos)
            return;
        std::string said;
        for (std::sregex_iterator it(actions.begin(), actions.end(), click), end; it != end; ++it)
            if (caption.find("(" + (*it)[1].str() + ", " + (*it)[2].str() + ")") != std::string::npos)
                said = "(" + (*it)[1].str() + ", " + (*it)[2].str() + ")";
        // If no click's position is in the caption, the phrase handed over describes what is
        // wanted, so that the failure can say it.
        EXPECT_CAPTION_SAYS(caption, said.empty() ? "a pixel a click of the actions presses at" : said);
    };
    for (const demo::Program &p : demo::programs()) {
        SCOPED_TRACE(p.name);
        for (const demo::Animation &a : p.animations) {
            // A caption is held to a duration only if it gives one. Dividing by 1000.0 keeps the
            // fraction: 500 ms is 0.5 s.
            if (a.caption.find(" s each") != std::string::npos) {
                EXPECT_CAPTION_SAYS(a.caption, demo::fixed(a.ms / 1000.0, 1) + " s each");
            }
            // Runs that begin at frame 0 are exempt; one that begins later must name its first and
            // last frame and the total.
            if (a.kind == demo::Frames::Drawn && a.first > 0) {
                EXPECT_CAPTION_SAYS(a.caption, "frames " + std::to_string(a.first) + " to " + std::to_string(a.last) +
                                                   " of the " + std::to_string(a.count));
            }
            // Passes are counted from 0, so the last is one less than their number.
            const std::string last = std::to_string(JITTER_PASSES - 1);
            if (a.kind == demo::Frames::Passes) {
                EXPECT_CAPTION_SAYS(a.caption, "after passes 0, 1 ... " + last);
                EXPECT_CAPTION_SAYS(a.caption, "each pass added at 1/" + std::to_string(JITTER_PASSES));
            }
            if (a.kind == demo::Frames::Alone) {
                EXPECT_CAPTION_SAYS(a.caption, "passes 0 to " + last + " one by one");
            }
        }
        for (const demo::Edge &e : p.edges) {
            EXPECT_CAPTION_SAYS(e.caption, "magnified " + std::to_string(demo::kEdgeScale) + " times");
            if (e.plain == "pass1") {   // the first pass, which the lessons count from 0
                EXPECT_CAPTION_SAYS(e.caption, "pass 0 alone");
            }
        }
        for (const demo::Picture &pic : p.pictures) {
            static const std::regex resize(R"(resize ([0-9]+) ([0-9]+))");
            std::smatch m;
            // Uses the first resize of the actions: "resize 300 200" asks for "in a 300 x 200
            // window". A caption that does not mention a window is not checked.
            if (std::regex_search(pic.actions, m, resize) && pic.caption.find(" window") != std::string::npos) {
                EXPECT_CAPTION_SAYS(pic.caption, "in a " + m[1].str() + " x " + m[2].str() + " window");
            }
            clicksSaid(pic.caption, pic.actions);
        }
        for (const demo::Experiment &e : p.experiments)
            clicksSaid(e.caption, e.actions);
    }
}

// A small window's gallery pictures are shown magnified in its lesson, each pixel a block: the
// window's size as the program opens it, the factor as the committed files have it.
TEST(LessonPictures, SmallWindowsAreShownMagnified)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const std::string gallery = demo::sourceDir() + "/docs/gallery/";
    for (const demo::Program &p : demo::programs()) {
        if (p.magnify < 2)
            continue;
        SCOPED_TRACE(p.name);
        demo::Image window;
        {
            START(app, p.name);
            window = app.settled();
        }
        demo::Image small, big;
        ASSERT_TRUE(small.load(gallery + p.name + "-start.png"));
        ASSERT_TRUE(big.load(gallery + demo::magnifiedFile(p.name + "-start.png", p.magnify)));
        EXPECT_EQ(small.width, window.width);
        EXPECT_EQ(small.height, window.height);
        const int times = big.width / small.width;
        EXPECT_EQ(big.height, small.height * times);
        EXPECT_EQ(big.diff(small.scaled(small.width * times, small.height * times), 0), 0) << "each pixel a block";
        const std::string n = std::to_string(times);
        EXPECT_LESSON_SAYS(p.name, "The window is only " + std::to_string(window.width) + " x " + std::to_string(window.height) +
                                       " pixels, so its pictures here are shown " + n + " times as large, each pixel a " + n +
                                       " x " + n + " block (the files without \"-x" + n + "\" are the pictures at their own size)");
    }
}

// The checker itself, on a small page that quotes a real source: the page passes as written,
// and each planted fault is found and named with its line.
TEST(LessonChecker, FindsWhatIsWrongWithAPageAndNamesItsLine)
{
    const std::string root = demo::sourceDir();
    std::vector<std::string> source = readLines(root + "/selection/overlap_pick.cpp");
    ASSERT_GE(source.size(), 55u);
    const std::vector<std::string> good = {
        "# overlap_pick: picking",                                                        // 1
        "## Before you start",                                                            // 2
        "## The idea",                                                                    // 3
        "## The key calls",                                                               // 4
        "[selection/overlap_pick.cpp, lines 52-55](../../selection/overlap_pick.cpp#L52-L55):",  // 5
        "```cpp", source[51], source[52], source[53], source[54], "```",                  // 6-11
        "## Pictures",                                                                    // 12
        "<img src=\"../gallery/overlap_pick-start.png\" alt=\"three rectangles\">",       // 13
        "## Experiments", "## Pitfalls", "### In GL itself", "### In one driver",         // 14-17
        "## In core-profile GL",                                                          // 18
        "A [hit record](glossary.md#hit-record) per name; the hit record again.",         // 19
        "## Questions",                                                                   // 20
        "1. How many?", "<details><summary>Answer</summary>Three.</details>",             // 21-22
        "2. Which?", "<details><summary>Answer</summary>Yellow.</details>",               // 23-24
        "## Exercises", "1. Change the order.", "<details><summary>A model answer</summary>", // 25-27
        "`./demos try overlap_pick far-first`", "</details>",                             // 28-29
        "## Recap",                                                                       // 30
        "| call | what it does here | what the twin does instead |", "|---|---|---|",      // 31-32
        "| `glLoadName(1)` | yellow's name | `selectLoadName(*select, (GLuint)(r + 1))` |",  // 33
        "Previous: [jitter_ortho](jitter_ortho.md). Next: [board_pick](board_pick.md)."}; // 34
    EXPECT_EQ(joined(lessonProblems("overlap_pick", good, root)), "");

    struct Fault {
        const char *what;
        std::function<void(std::vector<std::string> &)> plant;
        std::string problem;   // the first problem the checker must report
    };
    const Fault faults[] = {
        {"the quote shifted down by one line",
         [&](std::vector<std::string> &p) {
             p.erase(p.begin() + 6);
             p.insert(p.begin() + 9, source[55]);
         },
         "docs/lessons/overlap_pick.md:7: the quote of selection/overlap_pick.cpp has \"" + source[52] +
             "\" where line 52 is \"" + source[51] + "\""},
        {"the anchor of the quote off by one",
         [](std::vector<std::string> &p) {
             p[4] = "[selection/overlap_pick.cpp, lines 52-55](../../selection/overlap_pick.cpp#L52-L56):";
         },
         "docs/lessons/overlap_pick.md:5: the quote of selection/overlap_pick.cpp, lines 52-55 links to "
         "#L52-L56, not to #L52-L55"},
        {"a picture that does not exist",
         [](std::vector<std::string> &p) { p[12] = "![the end](../gallery/overlap_pick-nowhere.png)"; },
         "docs/lessons/overlap_pick.md:13: the link target ../gallery/overlap_pick-nowhere.png does not "
         "exist (docs/gallery/overlap_pick-nowhere.png)"},
        {"two headings out of order",
         [](std::vector<std::string> &p) { std::swap(p[13], p[14]); },
         "docs/lessons/overlap_pick.md:14: heading \"## Pitfalls\" where the format has \"## Experiments\""},
        {"a Pitfalls subsection missing",
         [](std::vector<std::string> &p) { p.erase(p.begin() + 16); },
         "docs/lessons/overlap_pick.md:17: heading \"## In core-profile GL\" where the format has "
         "\"### In one driver\""},
        {"the page without its start",
         [](std::vector<std::string> &p) { p.erase(p.begin() + 1); },
         "docs/lessons/overlap_pick.md:2: heading \"## The idea\" where the format has \"## Before you start\""},
        {"a picture without alt text",
         [](std::vector<std::string> &p) { p[12] = "<img src=\"../gallery/overlap_pick-start.png\">"; },
         "docs/lessons/overlap_pick.md:13: the picture <img src=\"../gallery/overlap_pick-start.png\"> has no "
         "alt text saying what it shows"},
        {"a picture tag without its src",
         [](std::vector<std::string> &p) { p[12] = "<img overlap_pick-start.png alt=\"three rectangles\">"; },
         "docs/lessons/overlap_pick.md:13: the picture <img overlap_pick-start.png alt=\"three rectangles\"> has no "
         "src=\"...\": it shows nothing"},
        {"an answer left open",
         [](std::vector<std::string> &p) { p[23] = "Yellow."; },
         "docs/lessons/overlap_pick.md:20: the questions need at least two answers, each folded away in <details>"},
        {"a glossary word first used unlinked",
         [](std::vector<std::string> &p) { p[18] = "A hit record per name; the [hit record](glossary.md#hit-record) again."; },
         "docs/lessons/overlap_pick.md:19: the first use of \"hit record\" is not linked to the glossary "
         "(glossary.md#hit-record)"},
        {"the recap left out",
         [](std::vector<std::string> &p) { p.resize(29); },
         "docs/lessons/overlap_pick.md:29: the heading \"## Recap\" is missing"},
        {"the exercises left out",
         [](std::vector<std::string> &p) { p.erase(p.begin() + 24, p.begin() + 29); },
         "docs/lessons/overlap_pick.md:25: heading \"## Recap\" where the format has \"## Exercises\""},
        {"an exercise's answer that no experiment runs",
         [](std::vector<std::string> &p) { p[27] = "Swap the two `glLoadName` calls."; },
         "docs/lessons/overlap_pick.md:29: an exercise's answer gives no `./demos try overlap_pick EXP` that runs it"},
        {"a recap's call that the program does not make",
         [](std::vector<std::string> &p) { p[32] = "| `glLoadName(4)` | a fourth name | `selectLoadName(*select, (GLuint)(r + 1))` |"; },
         "docs/lessons/overlap_pick.md:33: the recap names `glLoadName(4)`, which selection/overlap_pick.cpp does not hold"},
        {"a recap's twin call that only the original makes",
         [](std::vector<std::string> &p) { p[32] = "| `glLoadName(1)` | yellow's name | `glLoadName(1)` |"; },
         "docs/lessons/overlap_pick.md:33: the recap gives `glLoadName(1)` as the twin's, which core/overlap_pick_core.cpp "
         "does not hold"},
        {"a recap's row without the twin's call",
         [](std::vector<std::string> &p) { p[32] = "| `glLoadName(1)` | yellow's name | the same |"; },
         "docs/lessons/overlap_pick.md:33: a row of the recap's table names no call in `code` in its first or its last cell"},
        {"the recap's neighbours swapped",
         [](std::vector<std::string> &p) { p[33] = "Previous: [board_pick](board_pick.md). Next: [jitter_ortho](jitter_ortho.md)."; },
         "docs/lessons/overlap_pick.md:30: the recap links board_pick.md before and jitter_ortho.md after this lesson, "
         "where the README's path has jitter_ortho.md and board_pick.md"},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.what);
        std::vector<std::string> page = good;
        f.plant(page);
        std::vector<std::string> problems = lessonProblems("overlap_pick", page, root);
        ASSERT_FALSE(problems.empty()) << "the checker missed " << f.what;
        EXPECT_EQ(problems[0], f.problem);
    }
}

// The magnified edges: the crop of the smoothed picture, magnified by nearest neighbour, as the
// committed files have it.
TEST(BlendingLessonPictures, TheEdgesAreShownMagnified)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const std::string gallery = demo::sourceDir() + "/docs/gallery/";
    for (const std::string name : {"smooth_lines", "smooth_cube"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.edges.empty());
        const demo::Edge &e = p.edges[0];
        Image edge, smooth;
        ASSERT_TRUE(edge.load(gallery + name + "-edge.png"));
        ASSERT_TRUE(smooth.load(gallery + name + "-" + e.smooth + ".png"));
        const int side = edge.height, scale = side / demo::kEdgeSize;
        EXPECT_TRUE(demo::samePicture(edge.crop(0, 0, side, side),
                                      smooth.crop(e.x, e.y, demo::kEdgeSize, demo::kEdgeSize).scaled(side, side), demo::kExact));
        const std::string said = name == "smooth_lines" ? "A magnified edge of the green line, " + std::to_string(scale) + " times"
                                                        : "An edge magnified " + std::to_string(scale) + " times";
        EXPECT_LESSON_SAYS(name, said);
    }
}

// The words of shader-based GL stay in the core-profile sections: outside them (and the recap
// table's column on the twin) no page uses them.
TEST(TwinSectionRules, TheWordsOfShaderBasedGLStayInTheirSection)
{
    static const std::regex words(R"(shader|buffer object|vertex array object|uniform|GLSL)", std::regex::icase);
    for (const std::string &name : demo::programNames()) {
        const std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + name + ".md");
        std::istringstream lines(page);
        bool inSection = false;
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            number++;
            if (line.rfind("## ", 0) == 0)
                inSection = line == "## In core-profile GL";
            if (inSection)
                continue;
            if (line.rfind("|", 0) == 0 && line.size() > 1)   // a table row without its last column
                line = line.substr(0, line.rfind('|', line.size() - 2));
            EXPECT_FALSE(std::regex_search(line, words)) << "docs/lessons/" << name << ".md:" << number << ": " << line;
        }
        EXPECT_LESSON_SAYS(name, "*For readers who know shader-based GL: the words of this section (shaders, buffer objects and "
                                 "the like) are used nowhere else in the lessons except the recap's twin column and the glossary's "
                                 "[vertex array](glossary.md#vertex-array) entry.*");
    }
}

// What the two jitter pages say alike of their programs.

// The last frame of the passes-alone animation is the running sum of the eight passes, as the
// sums in memory hold it: a level off the picture the program returns in some pixels.
TEST(JitterMends, ThePassesAloneEndOnTheRunningSumNotTheReturnedPicture)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    for (const std::string name : {"jitter_persp", "jitter_ortho"}) {
        SCOPED_TRACE(name);
        SKIP_WHERE_THE_GL_CANNOT_SHOW(name);
        const demo::Program &p = demo::program(name);
        const demo::Animation *alone = nullptr;
        for (const demo::Animation &a : p.animations)
            if (a.kind == demo::Frames::Alone)
                alone = &a;
        ASSERT_NE(alone, nullptr);
        std::string problem;
        std::vector<Image> frames = demo::animationFrames(p, *alone, &problem);
        demo::Passes passes = demo::accumulationPasses(p, &problem);
        Image returned = demo::firstPicture(p, demo::Options{.env = {"DEMO_ACCUM=memory"}}, &problem);
        EXPECT_EQ(problem, "");
        ASSERT_EQ(frames.size(), (size_t)JITTER_PASSES + 1);
        ASSERT_EQ(passes.sums.size(), (size_t)JITTER_PASSES);
        EXPECT_EQ(frames.back().diff(passes.sums.back(), 0), 0) << "the last frame is the running sum of all eight";
        int off = frames.back().diff(returned, 0);
        EXPECT_GT(off, 0);
        EXPECT_EQ(frames.back().diff(returned, 1), 0) << "a level off at most";
        EXPECT_LESSON_SAYS(name, "The animation's last frame is instead the running sum of all eight, as the sums in memory "
                                 "hold it: a level off the returned picture in " + std::to_string(off) + " pixels");
    }
}

// Every experiment command of an accumulating program's page asks for the sums in memory, as
// the pictures the page shows were made: on a GL with an accumulation buffer the command
// without it gives another picture.
TEST(JitterMends, EveryExperimentCommandOfTheJitterPagesKeepsTheSumsInMemory)
{
    for (const demo::Program &p : demo::programs()) {
        if (!p.readsBack)
            continue;
        const std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + p.name + ".md");
        const std::regex tryRe("\\./demos try " + p.name + " ([a-z0-9-]+)( --accum memory)?");
        int commands = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), tryRe), end; it != end; ++it, commands++)
            EXPECT_TRUE((*it)[2].matched) << p.name << ".md: \"" << (*it)[0] << "\" without --accum memory";
        EXPECT_GE(commands, (int)p.experiments.size()) << p.name;
    }
}

} // namespace
