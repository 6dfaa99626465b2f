// The "In core-profile GL" section of the lesson of every program with a core-profile twin: it
// gives the command that runs the twin, shows the original's first picture and the twin's side
// by side (the gallery's files), and says how far the two pictures differ, as measured now from
// both programs, pixel by pixel. The jitter twins' sections also say how their accumulation
// works and what it costs, from a trace of the twin and from the CPU time of its redraws.
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "gallery.h"
#include "lessons.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <vector>

using demo::App;
using demo::Call;

namespace {

const char *const kHeading = "## In core-profile GL";

// The section of the lesson, from its heading to the next heading; empty where there is none.
std::string sectionOf(const std::string &page)
{
    std::string text = demo::readFile(demo::sourceDir() + "/docs/lessons/" + page + ".md");
    size_t at = text.find(std::string("\n") + kHeading + "\n");
    if (at == std::string::npos)
        return "";
    size_t end = text.find("\n## ", at + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string escaped(const std::string &literal)
{
    return std::regex_replace(literal, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The gallery file the lesson shows for a picture file: its magnified copy for a small window.
std::string shown(const demo::Program &p, const std::string &file)
{
    return p.magnify > 1 ? demo::magnifiedFile(file, p.magnify) : file;
}

class TwinLesson : public ::testing::TestWithParam<std::string> {};

// The command, and the two pictures on one line, the original's first, each with its alt text,
// then the paragraph that says which is which.
TEST_P(TwinLesson, SectionRunsTheTwinAndShowsItBesideTheOriginal)
{
    const demo::Program &p = demo::program(GetParam());
    std::string section = sectionOf(p.name);
    ASSERT_NE(section, "") << "docs/lessons/" << p.name << ".md has no section \"" << kHeading << "\"";
    std::string text = demo::folded(section);
    EXPECT_TRUE(std::regex_search(text, std::regex("\\./demos run " + escaped(p.twin) + "[` ]")))
        << "docs/lessons/" << p.name << ".md, " << kHeading << ": no command `./demos run " << p.twin << "`";
    std::string original = shown(p, p.name + "-" + p.pictures.front().state + ".png"), twin = shown(p, demo::twinFile(p));
    std::regex pair("(^|\n)<img src=\"\\.\\./gallery/" + escaped(original) + "\" alt=\"[^\"\n]+\"> <img src=\"\\.\\./gallery/" +
                    escaped(twin) + "\" alt=\"[^\"\n]+\">");
    EXPECT_TRUE(std::regex_search(section, pair))
        << "docs/lessons/" << p.name << ".md, " << kHeading << ": no line <img src=\"../gallery/" << original
        << "\" alt=\"...\"> <img src=\"../gallery/" << twin << "\" alt=\"...\">";
    EXPECT_NE(text.find("Left: the original; right: the twin."), std::string::npos)
        << "docs/lessons/" << p.name << ".md, " << kHeading << ": no paragraph \"Left: the original; right: the twin.\"";
}

// The two first pictures, each captured as the twin test captures them (the original with its
// sums in memory), compared pixel by pixel: how many pixels differ in any channel and by how
// many levels at most, in the section's words.
TEST_P(TwinLesson, SectionGivesTheMeasuredDifference)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    if (!p.pictures.empty() && !p.pictures.front().actions.empty())   // reached by input
        SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();
    // The sections' differences are llvmpipe's own; zink, on llvmpipe, rounds the original's
    // colours a level otherwise here and there, and twin_test compares the twins there within
    // that one level more.
    if (demo::glCapabilities().renderer.rfind("llvmpipe", 0) != 0)
        GTEST_SKIP() << "the sections' differences are measured on llvmpipe itself; this GL is "
                     << demo::glCapabilities().renderer << ", where twin_test compares the twins";
    std::string problem;
    demo::Image orig = demo::firstPicture(p, demo::Options{.env = {"DEMO_ACCUM=memory"}}, &problem);
    demo::Image twin = demo::firstPicture(p, demo::twinOptions(p), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(demo::pictureHolds(orig, true, "the original's first picture"));
    ASSERT_TRUE(demo::pictureHolds(twin, true, "the twin's first picture"));
    ASSERT_TRUE(twin.width == orig.width && twin.height == orig.height)
        << "the twin's picture is " << twin.width << " x " << twin.height << ", the original's " << orig.width
        << " x " << orig.height;
    int differ = 0, largest = 0;
    for (int y = 0; y < orig.height; y++)
        for (int x = 0; x < orig.width; x++) {
            int d = demo::channelDifference(twin.at(x, y), orig.at(x, y));
            differ += d > 0;
            largest = std::max(largest, d);
        }
    std::string size = std::to_string(orig.width) + " x " + std::to_string(orig.height);
    std::string phrase = differ == 0 ? "The two are the same picture: 0 of the " + size + " pixels differ"
                                     : std::to_string(differ) + " of the " + size + " pixels differ, by up to " +
                                           std::to_string(largest) + (largest == 1 ? " level" : " levels");
    printf("measured: %s and %s: %s\n", p.name.c_str(), p.twin.c_str(), phrase.c_str());
    bool said = demo::folded(sectionOf(p.name)).find(phrase) != std::string::npos;
    EXPECT_TRUE(said) << "docs/lessons/" << p.name << ".md, " << kHeading << ": does not say \"" << phrase << "\"";
    if (said) {   // noted for the number check
        EXPECT_LESSON_SAYS(p.name, phrase);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TwinLesson, ::testing::ValuesIn(demo::twinnedNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The jitter twins, whose sections say how their passes are added up.
class JitterTwinLesson : public ::testing::TestWithParam<std::string> {};

// The twin's calls from its start to Esc: the programs it links, its texture array (its layers
// and their format), the layers each redraw attaches in turn before its one draw of the sum (a
// strip of 4 vertices), and no copy or read-back of a picture, in the section's words.
TEST_P(JitterTwinLesson, TheTraceGivesTheLayersAndTheOneDrawOfTheSum)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    std::vector<demo::Call> calls = demo::traceRun(p.name, [](demo::App &) {}, demo::twinOptions(p));
    ASSERT_FALSE(calls.empty()) << p.twin << " left no trace";
    size_t links = demo::callsNamed(calls, "glLinkProgram").size();
    std::vector<demo::Call> arrays = demo::callsNamed(calls, "glTexImage3D");
    ASSERT_EQ(arrays.size(), 1u) << p.twin << " made " << arrays.size() << " texture arrays at start";
    const int layers = (int)arrays[0].arg("depth");
    bool eightBits = arrays[0].text.find("internalformat = GL_RGBA8,") != std::string::npos;
    EXPECT_TRUE(eightBits) << arrays[0].text;
    // Each redraw: the layers attached since the last sum, in order, then the sum.
    std::vector<std::vector<int>> redraws(1);
    int sums = 0, copies = 0;
    for (const demo::Call &c : calls) {
        if (c.name == "glFramebufferTextureLayer")
            redraws.back().push_back((int)c.arg("layer"));
        else if (c.name == "glDrawArrays" && c.arg("count") == 4) {
            sums++;
            redraws.emplace_back();
        } else if (c.name == "glCopyTexSubImage2D" || c.name == "glBlitFramebuffer" || c.name == "glReadPixels")
            copies++;
    }
    redraws.pop_back();   // after the last sum
    ASSERT_GE(sums, 1) << p.twin << " drew no sum";
    std::vector<int> inTurn(layers);
    for (int i = 0; i < layers; i++)
        inTurn[i] = i;
    for (size_t r = 0; r < redraws.size(); r++)
        EXPECT_EQ(redraws[r], inTurn) << "the layers redraw " << r + 1 << " attached";
    const std::string section = p.name;
    EXPECT_LESSON_SAYS(section, "the twin's start links " + std::to_string(links) + " GLSL programs, the lighting's and the sum's");
    EXPECT_LESSON_SAYS(section, "makes one texture array of " + std::to_string(layers) + " layers");
    if (eightBits) {
        EXPECT_LESSON_SAYS(section, "8 bits a channel as the window has");
    }
    EXPECT_LESSON_SAYS(section, "each redraw attaches the " + std::to_string(layers) + " layers in turn and draws the sum in " +
                                    std::to_string(sums / (int)redraws.size()) + " draw");
    EXPECT_LESSON_SAYS(section, "with " + std::to_string(copies) + " calls of `glCopyTexSubImage2D`, `glBlitFramebuffer` or `glReadPixels`");
}

// The CPU time of one redraw, from an expose to its settled picture, of the original with its
// sums in memory and of the twin, both running side by side and redrawn in pairs, one of each
// right after the other (in turn which first), so that a change in the machine's load falls on
// both of a pair alike: the twin's redraw is the cheaper in most pairs (the median of the
// pairs' ratios twin / original is below 1), as the section says.
TEST_P(JitterTwinLesson, ARedrawOfTheTwinCostsLessCPUTimeThanTheSumsInMemory)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    // The costs are those of llvmpipe of Mesa 22.3, where they were measured (another release's
    // llvmpipe spends otherwise: Mesa 25's redraws the sums in memory for less).
    SKIP_OFF_THE_MEASURED_GL_AFTER(demo::ensureContext(GLUT_RGB, 1, 1));
    constexpr int kPairs = 21;
    demo::App memoryApp(p.name, demo::launch(p.name, demo::Options{.env = {"DEMO_ACCUM=memory"}}));
    demo::Options twinAside = demo::twinOptions(p);
    twinAside.argv0 = p.twin;   // a window title of its own beside the original's
    demo::App twinApp(p.name, twinAside);
    ASSERT_TRUE(memoryApp.ready(30)) << p.name << ": no first picture";
    ASSERT_TRUE(twinApp.ready(30)) << p.twin << ": no first picture";
    // The CPU time of one redraw of `app`; -1 where it was not measured (and said).
    auto redrawMs = [](demo::App &app, const std::string &name, int i) {
        double before = demo::threadsCpuMs(app.programPid());
        app.fill(demo::Rgb{0, 0, 0}, true);
        demo::Image img = app.waitPicture([](const demo::Image &i) { return !i.allBlack(); },
                                          "the picture redrawn after an expose", 30);
        double after = demo::threadsCpuMs(app.programPid());
        bool measured = img.problem.empty() && !img.empty() && before >= 0 && after >= 0;
        EXPECT_TRUE(measured) << name << ": redraw " << i + 1 << " not measured " << img.problem;
        return measured ? after - before : -1;
    };
    std::vector<double> memory, twin, ratios;
    for (int i = 0; i < kPairs; i++) {
        double m, t;
        if (i % 2) {
            t = redrawMs(twinApp, p.twin, i);
            m = redrawMs(memoryApp, p.name, i);
        } else {
            m = redrawMs(memoryApp, p.name, i);
            t = redrawMs(twinApp, p.twin, i);
        }
        ASSERT_TRUE(m > 0 && t >= 0);
        memory.push_back(m);
        twin.push_back(t);
        ratios.push_back(t / m);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    };
    double m = median(memory), t = median(twin), r = median(ratios);
    std::string load = demo::readFile("/proc/loadavg");
    load = load.substr(0, load.find(' '));   // of the last minute
    printf("measured: one redraw of %s with its sums in memory %.1f ms, of %s %.1f ms; twin / original %.2f "
           "(medians of %d pairs; load average %s)\n  the pairs' ratios:",
           p.name.c_str(), m, p.twin.c_str(), t, r, kPairs, load.c_str());
    for (double each : ratios)
        printf(" %.2f", each);
    printf("\n");
    EXPECT_LT(r, 1) << "one redraw of the twin takes no less CPU time than one of the original with its sums in memory";
    if (r < 1) {
        EXPECT_LESSON_SAYS(p.name, "So one redraw of the twin takes less CPU time on llvmpipe of Mesa 22.3 than one of the original with its sums in memory");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, JitterTwinLesson, ::testing::Values("jitter_persp", "jitter_ortho"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// Each twin's context, as the trace of its run shows it asked for: the version and the core
// profile the lesson names ("with OpenGL 3.3 core"), read from the context's attribute list.
TEST(BlendingTwinLessons, EachTwinAsksForTheCoreProfileVersionItsLessonNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    for (const char *name : {"smooth_lines", "masked_blend", "smooth_cube", "blend_order"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.twin.empty()) << name << " has no twin line in programs.txt";
        std::vector<demo::Call> calls =
            demo::traceRun(name, [](demo::App &) {}, demo::Options{.executable = demo::programPath(p.twin)});
        std::vector<demo::Call> made = demo::callsNamed(calls, "glXCreateContextAttribsARB");
        ASSERT_EQ(made.size(), 1u) << p.twin << " made " << made.size() << " contexts with attributes";
        const std::string &attribs = made[0].text;
        std::smatch major, minor;
        ASSERT_TRUE(std::regex_search(attribs, major, std::regex(R"(GLX_CONTEXT_MAJOR_VERSION_ARB, (\d+))")) &&
                    std::regex_search(attribs, minor, std::regex(R"(GLX_CONTEXT_MINOR_VERSION_ARB, (\d+))")))
            << p.twin << " asked for no version: " << attribs;
        EXPECT_NE(attribs.find("GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB"), std::string::npos)
            << p.twin << " asked for no core profile: " << attribs;
        EXPECT_LESSON_SAYS(name, "with OpenGL " + major[1].str() + "." + minor[1].str() + " core");
    }
}

// The context each twin of these lessons asks for, as its trace records it: the version and the
// core profile that the sections' first sentence names ("with OpenGL 3.3 core").
TEST(TwinLessons, EachTwinAsksForTheCoreContextItsSectionNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    static const std::regex versionRe(R"(GLX_CONTEXT_MAJOR_VERSION_ARB, (\d+), GLX_CONTEXT_MINOR_VERSION_ARB, (\d+))");
    for (const char *name : {"overlap_pick", "board_pick", "jitter_persp", "jitter_ortho"}) {
        SCOPED_TRACE(name);
        const demo::Program &p = demo::program(name);
        ASSERT_FALSE(p.twin.empty()) << name << " has no twin line in programs.txt";
        demo::Options o;
        o.executable = demo::programPath(p.twin);
        std::vector<Call> made = demo::callsNamed(demo::traceRun(name, [](App &) {}, o), "glXCreateContextAttribsARB");
        ASSERT_EQ(made.size(), 1u) << p.twin << " makes one context with its attributes";
        std::smatch m;
        ASSERT_TRUE(std::regex_search(made[0].text, m, versionRe)) << made[0].text;
        EXPECT_NE(made[0].text.find("GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB"), std::string::npos)
            << made[0].text;
        EXPECT_LESSON_SAYS(name, "with OpenGL " + m[1].str() + "." + m[2].str() + " core");
    }
}

} // namespace
