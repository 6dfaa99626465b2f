// The lessons in docs/lessons: one page per program of programs.txt, its headings in the order
// every lesson follows, every quoted source passage equal to the lines it names, and every
// relative link and picture present. A failure names the page, the line and what differs.
#include "actions.h"
#include "checks.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kLessonDir = "docs/lessons";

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
    std::stringstream in(link);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part == "..") {
            if (parts.empty())
                return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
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
    std::string text;
    bool optional;
};
const std::vector<Heading> kFormat = {
    {"## The idea", false},       {"## The maths", true},      {"## The key calls", false},
    {"## Pictures", false},       {"## Experiments", false},   {"## Pitfalls", false},
    {"### In GL itself", false},  {"### In one driver", false}, {"## In core-profile GL", false}};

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

std::string joined(const std::vector<std::string> &problems)
{
    std::string out;
    for (const std::string &p : problems)
        out += "\n  " + p;
    return out;
}

class Lesson : public ::testing::TestWithParam<std::string> {};

TEST_P(Lesson, FollowsTheFormatQuotesItsSourcesExactlyAndLinksOnlyToWhatExists)
{
    const std::string &name = GetParam();
    bool found;
    std::vector<std::string> page = readLines(demo::sourceDir() + "/" + kLessonDir + "/" + name + ".md", &found);
    ASSERT_TRUE(found) << kLessonDir << "/" << name << ".md is missing: every program of programs.txt has a lesson";
    std::vector<std::string> problems = lessonProblems(name, page, demo::sourceDir());
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Programs, Lesson, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The commands a lesson gives a learner work as written: each `./demos run` or `./demos try`
// names a program, an experiment of it and actions that ./demos takes; and each experiment of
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
            const std::vector<std::string> names = demo::programNames();
            if (std::find(names.begin(), names.end(), words[0]) == names.end()) {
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
            std::vector<std::string> actions(words.begin() + std::min(firstAction, words.size()), words.end());
            EXPECT_EQ(demo::actionProblem(demo::actionsFromWords(actions)), "")
                << where << "the actions of \"" << (*it)[0] << "\"";
        }
    }
    for (const demo::Experiment &e : program.experiments) {
        EXPECT_NE(text.find("./demos try " + program.name + " " + e.name), std::string::npos)
            << "the lesson does not give the command of the experiment " << e.name;
        EXPECT_NE(text.find("../gallery/" + program.name + "-try-" + e.name + ".png"), std::string::npos)
            << "the lesson does not show the picture of the experiment " << e.name;
    }
}

// The start of the path through the lessons (the top README) and the glossary: their links
// exist, and the path leads to every lesson and to the glossary.
TEST(LessonIndex, PathLinksEveryLessonAndTheGlossary)
{
    struct Page {
        std::string file;
        std::vector<std::string> folder;   // where its links start
    };
    for (const Page &page : {Page{"README.md", {}}, Page{std::string(kLessonDir) + "/glossary.md", {"docs", "lessons"}}}) {
        SCOPED_TRACE(page.file);
        bool found;
        std::vector<std::string> lines = readLines(demo::sourceDir() + "/" + page.file, &found);
        ASSERT_TRUE(found) << page.file << " is missing";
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
            for (const std::string &name : demo::programNames())
                EXPECT_NE(text.find("](docs/lessons/" + name + ".md)"), std::string::npos)
                    << "README.md does not link the lesson " << name << ".md";
            EXPECT_NE(text.find("](docs/lessons/glossary.md)"), std::string::npos)
                << "README.md does not link the glossary";
        }
    }
}

// The checker itself, on a small page that quotes a real source: the page passes as written,
// and each planted fault is found and named with its line.
TEST(LessonChecker, FindsAShiftedQuoteAMissingPictureAndHeadingsOutOfOrder)
{
    const std::string root = demo::sourceDir();
    std::vector<std::string> source = readLines(root + "/selection/overlap_pick.cpp");
    ASSERT_GE(source.size(), 55u);
    const std::vector<std::string> good = {
        "# overlap_pick: picking",                                                        // 1
        "## The idea",                                                                    // 2
        "## The key calls",                                                               // 3
        "[selection/overlap_pick.cpp, lines 52-55](../../selection/overlap_pick.cpp#L52-L55):",  // 4
        "```cpp", source[51], source[52], source[53], source[54], "```",                  // 5-10
        "## Pictures",                                                                    // 11
        "<img src=\"../gallery/overlap_pick-start.png\">",                                // 12
        "## Experiments", "## Pitfalls", "### In GL itself", "### In one driver",         // 13-16
        "## In core-profile GL"};                                                         // 17
    EXPECT_EQ(joined(lessonProblems("overlap_pick", good, root)), "");

    struct Fault {
        const char *what;
        std::function<void(std::vector<std::string> &)> plant;
        std::string problem;   // the first problem the checker must report
    };
    const Fault faults[] = {
        {"the quote shifted down by one line",
         [&](std::vector<std::string> &p) {
             p.erase(p.begin() + 5);
             p.insert(p.begin() + 8, source[55]);
         },
         "docs/lessons/overlap_pick.md:6: the quote of selection/overlap_pick.cpp has \"" + source[52] +
             "\" where line 52 is \"" + source[51] + "\""},
        {"the anchor of the quote off by one",
         [](std::vector<std::string> &p) {
             p[3] = "[selection/overlap_pick.cpp, lines 52-55](../../selection/overlap_pick.cpp#L52-L56):";
         },
         "docs/lessons/overlap_pick.md:4: the quote of selection/overlap_pick.cpp, lines 52-55 links to "
         "#L52-L56, not to #L52-L55"},
        {"a picture that does not exist",
         [](std::vector<std::string> &p) { p[11] = "![the end](../gallery/overlap_pick-nowhere.png)"; },
         "docs/lessons/overlap_pick.md:12: the link target ../gallery/overlap_pick-nowhere.png does not "
         "exist (docs/gallery/overlap_pick-nowhere.png)"},
        {"two headings out of order",
         [](std::vector<std::string> &p) { std::swap(p[12], p[13]); },
         "docs/lessons/overlap_pick.md:13: heading \"## Pitfalls\" where the format has \"## Experiments\""},
        {"a Pitfalls subsection missing",
         [](std::vector<std::string> &p) { p.erase(p.begin() + 15); },
         "docs/lessons/overlap_pick.md:16: heading \"## In core-profile GL\" where the format has "
         "\"### In one driver\""},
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

} // namespace
