// The lessons in docs/lessons, as the tests read them: a lesson's text with its line breaks and
// runs of spaces folded into single spaces, so that a phrase is found wherever the page wraps it.
#ifndef DEMO_LESSONS_H
#define DEMO_LESSONS_H

#include "capabilities.h"
#include "programs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace demo {

// docs/lessons/NAME.md, folded; empty when the page does not exist.
inline std::string lessonText(const std::string &name)
{
    return folded(readFile(sourceDir() + "/docs/lessons/" + name + ".md"));
}

// A number as the lessons write it: `places` decimals.
inline std::string fixed(double v, int places)
{
    char s[64];
    snprintf(s, sizeof s, "%.*f", places, v);
    return s;
}

// How Mesa begins the line it writes for a GL error with MESA_DEBUG set: Mesa 22.3, and Mesa 25.
constexpr const char *kMesaUserError = "Mesa: User error: ";
constexpr const char *kMesa25Error = "Mesa: error: ";

} // namespace demo

// Declares nothing: one statement that skips a test of lesson figures where they were not
// measured, saying so; the lessons' form, quotes and links are checked on every GL.
#define SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD()                                            \
    do {                                                                                       \
        if (std::string why_ = demo::untestableLessonFigures(); !why_.empty())                 \
            GTEST_SKIP() << why_;                                                              \
    } while (0)

// Declares nothing: one check (an EXPECT) that the lesson NAME says TEXT, compared with its
// white space folded. A figure that a test measures is named in the lesson through this, so
// that the page and the program cannot drift apart: change either and the test fails.
#define EXPECT_LESSON_SAYS(name, text) \
    EXPECT_NE(demo::lessonText(name).find(text), std::string::npos) \
        << "docs/lessons/" << (name) << ".md does not say \"" << (text) << "\""

#endif
