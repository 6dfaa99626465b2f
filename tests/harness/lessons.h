// The lessons in docs/lessons, as the tests read them: a lesson's text with its line breaks and
// runs of spaces folded into single spaces, so that a phrase is found wherever the page wraps it.
#ifndef DEMO_LESSONS_H
#define DEMO_LESSONS_H

#include "capabilities.h"
#include "programs.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {

// docs/lessons/NAME.md, folded; empty when the page does not exist.
inline std::string lessonText(const std::string &name)
{
    return folded(readFile(sourceDir() + "/docs/lessons/" + name + ".md"));
}

// The test that is running, as CTest names it: "Suite.Name", or "Prefix/Suite.Name/case" for a
// case of a parameterised one; empty outside a test.
inline std::string currentTestName()
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    return t ? std::string(t->test_suite_name()) + "." + t->name() : "";
}

// Where the lesson figure tests note each phrase they found in a page: the folder
// DEMO_LESSON_TIES (build/lesson-ties), one file NAME.txt a page, a line "TEST<tab>PHRASE" a
// phrase, TEST the test that found it, so that the folder says which test checks which sentence
// (grep a sentence's words there to find its test). The number check (lesson_numbers_test)
// reads them after every figure test has run: a number of a page is tied when a phrase that a
// test measured holds it. Each line is one write to a file opened for appending, so the test
// processes that run side by side never interleave their lines.
inline void noteTie(const std::string &name, const std::string &text)
{
    mkdir(DEMO_LESSON_TIES, 0777);
    int fd = open((std::string(DEMO_LESSON_TIES) + "/" + name + ".txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0)
        return;
    std::string line = currentTestName() + "\t" + text + "\n";
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

// A line of a ties file, split: the test that found the phrase, and the phrase.
struct Tie {
    std::string test, phrase;
};
inline Tie tieOf(const std::string &line)
{
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return Tie{"", line};
    return Tie{line.substr(0, tab), line.substr(tab + 1)};
}

// The lesson NAME says TEXT (compared with its white space folded); the phrase is noted as tied.
inline bool lessonSays(const std::string &name, const std::string &text)
{
    if (lessonText(name).find(text) == std::string::npos)
        return false;
    noteTie(name, text);
    return true;
}

// The caption CAPTION of a programs.txt line says TEXT; noted as tied to that caption
// (captions.txt, "TEST<tab>CAPTION<tab>TEXT" a line), for the same number check over the captions.
inline bool captionSays(const std::string &caption, const std::string &text)
{
    if (caption.find(text) == std::string::npos)
        return false;
    noteTie("captions", caption + "\t" + text);
    return true;
}

// The caption programs.txt gives the experiment EXP of program NAME, or the picture STATE;
// empty where there is none.
inline std::string experimentCaption(const std::string &name, const std::string &exp)
{
    for (const Experiment &e : program(name).experiments)
        if (e.name == exp)
            return e.caption;
    return "";
}
inline std::string pictureCaption(const std::string &name, const std::string &state)
{
    for (const Picture &p : program(name).pictures)
        if (p.state == state)
            return p.caption;
    return "";
}

// A number as the lessons write it, the one form of every lesson test: `fixed` with exactly
// `places` decimals ("0.50", "-0.33"); `num` with `places` decimals at most and no trailing
// zeros ("0", "0.75", "191.25"), never "-0".
inline std::string fixed(double v, int places)
{
    char s[64];
    snprintf(s, sizeof s, "%.*f", places, v);
    return s;
}
inline std::string num(double v, int places = 4)
{
    std::string s = fixed(v, places);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// How Mesa begins the line it writes for a GL error with MESA_DEBUG set: Mesa 22.3, and Mesa 25.
constexpr const char *kMesaUserError = "Mesa: User error: ";
constexpr const char *kMesa25Error = "Mesa: error: ";

// Why a context of this GL (its GL_RENDERER and GL_VERSION strings) is not the one the lessons'
// figures and rules were measured on, llvmpipe of Mesa 22.3, or "" where it is. zink on llvmpipe names
// llvmpipe too, but not first.
inline std::string notTheMeasuredGL(const std::string &renderer, const std::string &version)
{
    if (version.find("Mesa 22.3") != std::string::npos && renderer.rfind("llvmpipe", 0) == 0)
        return "";
    return "the lessons' figures and rules are measured with llvmpipe of Mesa 22.3; this GL is " + renderer + ", " + version;
}

} // namespace demo

// Declares nothing: one statement that skips a test of lesson figures where they were not
// measured, saying so; the lessons' form, quotes and links are checked on every GL.
#define SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD()                                            \
    do {                                                                                       \
        if (std::string why_ = demo::untestableLessonFigures(); !why_.empty())                 \
            GTEST_SKIP() << why_;                                                              \
    } while (0)

// Why the GL of the current context is not the one the lessons' figures were measured on, or ""
// where it is; a macro, since lessons.h leaves the choice of GL header to its includer.
#define NOT_THE_MEASURED_GL_HERE() \
    demo::notTheMeasuredGL((const char *)glGetString(GL_RENDERER), (const char *)glGetString(GL_VERSION))

// Declares nothing: one statement that skips a test of the lessons' rules off the GL they were
// measured on, saying so. MAKE_CURRENT makes the test's own window current first: each file
// makes the window its probes draw in, of the kind they need.
#define SKIP_OFF_THE_MEASURED_GL_AFTER(MAKE_CURRENT)                      \
    do {                                                                  \
        SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();                      \
        MAKE_CURRENT;                                                     \
        if (std::string why_ = NOT_THE_MEASURED_GL_HERE(); !why_.empty()) \
            GTEST_SKIP() << why_;                                         \
    } while (0)

// Declares nothing: one check (an EXPECT) that the lesson NAME says TEXT, compared with its
// white space folded. A figure that a test measures is named in the lesson through this, so
// that the page and the program cannot drift apart: change either and the test fails.
#define EXPECT_LESSON_SAYS(name, text) \
    EXPECT_TRUE(demo::lessonSays(name, text)) \
        << "docs/lessons/" << (name) << ".md does not say \"" << (text) << "\""

// A caption of programs.txt says TEXT, a figure a test measured or worked out from how the
// picture was made; noted like the lessons' phrases.
#define EXPECT_CAPTION_SAYS(caption, text) \
    EXPECT_TRUE(demo::captionSays(caption, text)) \
        << "programs.txt: the caption \"" << (caption) << "\" does not say \"" << (text) << "\""

#endif
