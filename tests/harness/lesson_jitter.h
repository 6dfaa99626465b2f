// The cases both accumulation lessons (jitter_persp, jitter_ortho) list, each lesson file its
// own: a program's passes and running sums against its two returns (JitterLesson), and an
// experiment with the sums in memory against the picture shown (JitterTry); and the releases
// and counts as those pages write them.
#ifndef DEMO_LESSON_JITTER_H
#define DEMO_LESSON_JITTER_H

#include <GL/glut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "accum_buffer.h"
#include "demo_frame.h"
#include "scene.h"
#include "actions.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include "apitrace.h"
#include "../tools/gallery.h"
#include <climits>
#include <limits>
#include "lesson_selection_accum.h"

namespace {

using demo::App;
using demo::Call;
using demo::fixed;
using demo::folded;

inline std::string withCommas(int n);

// The GL's release as the lessons name it, "Mesa 22.3", from GL_VERSION in the test's window.
inline std::string mesaRelease()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
    std::string v = (const char *)glGetString(GL_VERSION);
    size_t at = v.find("Mesa ");
    if (at == std::string::npos)
        return v;
    size_t dot = v.find('.', at);
    return v.substr(at, v.find_first_not_of("0123456789", dot + 1) - at);
}

// The Debian release of this machine, "12", from /etc/debian_version; empty elsewhere.
inline std::string debianRelease()
{
    std::string v = demo::readFile("/etc/debian_version");
    return v.substr(0, v.find_first_not_of("0123456789"));
}

// The bits of a colour channel in the test's window, and its top level, 255 for 8 bits.
inline int channelBits()
{
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB | GLUT_ACCUM | GLUT_DEPTH, 250, 250);
    GLint bits = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    return bits;
}

inline int topLevel() { return (1 << channelBits()) - 1; }

inline std::string pictureCaption(const std::string &program, const std::string &state)
{
    for (const demo::Picture &p : demo::program(program).pictures)
        if (p.state == state)
            return p.caption;
    ADD_FAILURE() << program << " has no picture " << state;
    return "";
}

// The frames of an animated WebP of the gallery: its ANMF chunks.
inline int webpFrames(const std::string &file)
{
    std::string webp = demo::readFile(demo::sourceDir() + "/docs/gallery/" + file);
    int n = 0;
    for (size_t at = webp.find("ANMF"); at != std::string::npos; at = webp.find("ANMF", at + 4))
        n++;
    return n;
}

// The passes of a program's first redraw in the test's window, each read back as the window
// shows it, and the running weighted sums after each, as the gallery's passes animation makes
// them (floats, each pass added at 1/8, returned clamped to the nearest level).
struct PassesAndSums {
    std::vector<std::vector<unsigned char>> alone, sums;
};

inline PassesAndSums passesAndSums(void (*drawPass)(int))
{
    PassesAndSums r;
    std::vector<float> sum(250 * 250 * 3, 0.0f);
    for (int j = 0; j < JITTER_PASSES; j++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawPass(j);
        r.alone.push_back(readFront());
        std::vector<unsigned char> levels(sum.size());
        for (size_t i = 0; i < sum.size(); i++) {
            sum[i] += (1.0f / JITTER_PASSES) * (r.alone.back()[i] / 255.0f);
            levels[i] = (unsigned char)lrintf(std::min(1.0f, sum[i]) * 255.0f);
        }
        r.sums.push_back(levels);
    }
    return r;
}

inline double meanLevel(const std::vector<unsigned char> &px)
{
    double total = 0;
    for (unsigned char c : px)
        total += c;
    return total / (double)px.size();
}

// The pixels where two pictures differ in any channel.
inline int differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

inline std::string withCommas(int n)
{
    std::string digits = std::to_string(n), s;
    for (size_t k = 0; k < digits.size(); k++) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            s += ',';
        s += digits[k];
    }
    return s;
}

struct JitterCase {
    const char *program;
    void (*start)();
    void (*pass)(int);
    void (*display)();
    std::vector<std::string> onDebian;    // what the lesson says follows "On Debian 12 (Mesa 22.3)"
    std::vector<std::string> onRelease;   // and what follows "On Mesa 22.3"
};

inline void PrintTo(const JitterCase &c, std::ostream *os) { *os << c.program; }

class JitterLesson : public ::testing::TestWithParam<JitterCase> {};

// The passes animation is the running weighted sum: it brightens from the mean level of pass 0
// at 1/8 to the full picture; the single passes are each about as bright as the mean. The last
// sum is what the program returns with its sums in memory; on a GL with an accumulation buffer
// the buffer's return differs from it in the pixels the lesson counts.
TEST_P(JitterLesson, PassesSumsAndTheTwoReturns)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const JitterCase &c = GetParam();
    c.start();
    PassesAndSums p = c.pass == nullptr ? PassesAndSums{} : passesAndSums(c.pass);
    ASSERT_EQ(p.sums.size(), (size_t)JITTER_PASSES);
    double first = meanLevel(p.sums.front()), last = meanLevel(p.sums.back());
    EXPECT_NEAR(first, meanLevel(p.alone.front()) / 8, 0.5);
    EXPECT_LESSON_SAYS(c.program, "from a mean level of about " + fixed(first, 0) + " after pass 0 to " +
                                      fixed(last, 0) + " after all eight");
    for (const auto &a : p.alone)
        EXPECT_NEAR(meanLevel(a), last, 1.0);
    EXPECT_LESSON_SAYS(c.program, "each pass alone has a mean level of about " + fixed(last, 0));
    // The gallery's animations and edge as programs.txt makes them, and their frames: the
    // running sums after each pass, the passes alone and then their mean.
    const std::string lastPass = std::to_string(JITTER_PASSES - 1);
    EXPECT_EQ(webpFrames(std::string(c.program) + "-passes.webp"), JITTER_PASSES);
    EXPECT_EQ(webpFrames(std::string(c.program) + "-alone.webp"), JITTER_PASSES + 1);
    EXPECT_LESSON_SAYS(c.program, "[the running weighted sum after passes 0 to " + lastPass + "]");
    EXPECT_LESSON_SAYS(c.program, "after passes 0, 1 ... " + lastPass);
    EXPECT_LESSON_SAYS(c.program, "added at 1/" + std::to_string(JITTER_PASSES) + ",");
    EXPECT_LESSON_SAYS(c.program, "of 0 to " + std::to_string(topLevel()) + ") from a mean level of about " + fixed(first, 0) +
                                      " after pass 0 to " + fixed(last, 0) + " after all eight");
    EXPECT_LESSON_SAYS(c.program, "[passes 0 to " + lastPass + " one by one, then their mean]");
    EXPECT_LESSON_SAYS(c.program, "shows: passes 0 to " + lastPass + " one by one, each by itself");
    const demo::Program &program = demo::program(c.program);
    ASSERT_FALSE(program.edges.empty());
    EXPECT_EQ(program.edges[0].plain, "pass1") << "the plain half of the edge is the first pass";
    EXPECT_LESSON_SAYS(c.program, "[an edge, magnified: the mean of the eight passes, and pass 0 alone]");
    EXPECT_LESSON_SAYS(c.program, "right: the same crop of pass 0 alone.");
    EXPECT_LESSON_SAYS(c.program, "with more than " + std::to_string(channelBits()) + " bits a channel");

    setenv("DEMO_ACCUM", "memory", 1);
    c.display();
    std::vector<unsigned char> memory = readFront();
    unsetenv("DEMO_ACCUM");
    EXPECT_LE(differing(memory, p.sums.back()), 250 * 250 / 100) << "the sums in memory are the last running sum";
    // The passes animation's last frame against the picture the program returns: a level off
    // it, in the pixels where the float sums round the other way.
    int levelsOff = 0;
    for (size_t i = 0; i < memory.size(); i++)
        levelsOff = std::max(levelsOff, std::abs((int)memory[i] - (int)p.sums.back()[i]));
    EXPECT_EQ(levelsOff, 1);
    if (std::string(c.program) == "jitter_persp") {
        EXPECT_LESSON_SAYS(c.program, fixed(last, 0) + " after all eight, a level off the returned picture in " +
                                          std::to_string(differing(memory, p.sums.back())) + " pixels.");
    }
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::string version = (const char *)glGetString(GL_VERSION);
    if (bits == 0 || version.find("Mesa 22.3") == std::string::npos) {
        EXPECT_LESSON_SAYS(c.program, "On Mesa 25 there is no accumulation buffer");
        return;   // the buffer's figures were measured on Mesa 22.3's
    }
    // The buffer's figures are llvmpipe's own: zink, on the same Mesa, returns a picture that
    // differs from the sums in memory but is not brighter at the edges.
    if (std::string((const char *)glGetString(GL_RENDERER)).rfind("llvmpipe", 0) != 0)
        return;
    c.display();
    int n = differing(readFront(), memory);
    EXPECT_GT(n, 1000);
    if (std::string(c.program) == "jitter_ortho") {   // the window's picture is the GL's own
        EXPECT_LESSON_SAYS(c.program, "As there, the picture that shows depends on your GL (see [Pictures](#pictures)).");
    } else {
        EXPECT_LESSON_SAYS(c.program, "Which of two pictures it shows depends on your GL: see [Pictures](#pictures).");
        EXPECT_LESSON_SAYS(c.program, "The picture `./demos run jitter_persp` gives depends on the GL. The gallery's pictures, and the "
                                      "first one here, are made with the sums in memory: the plain mean of the eight passes, the same "
                                      "on every GL.");
        EXPECT_LESSON_SAYS(c.program, "`accum` is `glAccum` where the window has an accumulation buffer, and the same sums in memory "
                                      "where it has none:");
        EXPECT_LESSON_SAYS(c.program, "On your GL, predict whether `./demos run jitter_persp` and `./demos run jitter_persp --accum "
                                      "memory` give the same picture.");
    }
    // The lesson shows the two side by side: the gallery's start picture and its buffer picture,
    // which differ in those pixels.
    demo::Image start, buffer;
    std::string gallery = demo::sourceDir() + "/docs/gallery/" + c.program;
    ASSERT_TRUE(start.load(gallery + "-start.png"));
    ASSERT_TRUE(buffer.load(gallery + "-buffer.png"));
    EXPECT_EQ(buffer.diff(start, 0), n);
    EXPECT_LESSON_SAYS(c.program, "right: " + mesaRelease() + "'s accumulation buffer, which `./demos run` uses on Debian " + debianRelease());
    // Brighter at the edges: where the two differ, the buffer's picture is mostly the brighter.
    std::vector<unsigned char> real = readFront();
    const int rounding = 2;   // levels the two returns may differ by either way
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < real.size(); i++) {
        brighter += real[i] > memory[i] + rounding;
        darker += real[i] + rounding < memory[i];
    }
    EXPECT_GT(brighter, 1000);
    EXPECT_EQ(darker, 0);
    EXPECT_CAPTION_SAYS(pictureCaption(c.program, "buffer"),
                        "at start with the accumulation buffer of Debian " + debianRelease() + " (" + mesaRelease() + ")");
    for (const std::string &tail : c.onDebian)
        EXPECT_LESSON_SAYS(c.program, "On Debian " + debianRelease() + " (" + mesaRelease() + ")" + tail);
    for (const std::string &tail : c.onRelease)
        EXPECT_LESSON_SAYS(c.program, "On " + mesaRelease() + tail);
    EXPECT_LESSON_SAYS(c.program, "differs from the sums in memory in " + withCommas(n) + " of its 62,500 pixels");
}

// The experiments' commands in the lessons add --accum memory, and so give the pictures shown
// on every GL. Without it Debian 12's accumulation buffer gives another picture, except for a
// single pass at weight 1, which it returns unchanged.
struct TryCase {
    const char *program, *experiment;
    std::string phrase;   // before the count of pixels that differ; empty: the same picture
};

inline void PrintTo(const TryCase &c, std::ostream *os) { *os << c.program << "-" << c.experiment; }

class JitterTry : public ::testing::TestWithParam<TryCase> {};

TEST_P(JitterTry, WithTheSumsInMemoryTheVariantGivesThePictureShown)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const TryCase &c = GetParam();
    demo::Image shown;
    ASSERT_TRUE(shown.load(demo::sourceDir() + "/docs/gallery/" + c.program + "-try-" + c.experiment + ".png"));
    demo::Options o;
    o.executable = demo::experimentPath(c.program, c.experiment);
    o.env = {"DEMO_ACCUM=memory"};
    {
        START(app, c.program, o);
        EXPECT_TRUE(demo::samePicture(app.settled(), shown, demo::kExact));
    }
    EXPECT_LESSON_SAYS(c.program, std::string("./demos try ") + c.program + " " + c.experiment + " --accum memory");
    EXPECT_LESSON_SAYS(c.program, "The commands here add `--accum memory`, so that on every GL they give the pictures shown.");
    ensureWindow();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    if (bits == 0 || std::string((const char *)glGetString(GL_VERSION)).find("Mesa 22.3") == std::string::npos)
        return;   // the sums in memory are all this GL has, checked above
    o.env.clear();
    START(app, c.program, o);
    int n = app.settled().diff(shown, 0);
    if (c.phrase.empty()) {
        EXPECT_EQ(n, 0);
    } else {
        EXPECT_GT(n, 0);
        std::string phrase = c.phrase;
        if (phrase.find("{debian}") != std::string::npos)
            phrase.replace(phrase.find("{debian}"), 8, debianRelease());
        EXPECT_LESSON_SAYS(c.program, phrase + withCommas(n));
    }
}

} // namespace

#endif
