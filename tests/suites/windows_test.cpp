// The Windows builds (MinGW-w64) of every program of programs.txt, run under Wine on the private
// X server through the same driver and the gallery's own run: every gallery picture after its
// input against the Linux gallery, each report against the Linux program's for the same input,
// and Esc with status 0 and nothing on standard error.
//
// What differs under Wine, and how it is met here: the window title is the Windows path of the
// program; standard output is read from a pipe (Wine rewrites a terminal's) and ends its lines
// with \r\n; exposes go to the GL child window; a Win32 window is at least 104 pixels wide, so a
// narrower start picture is compared scaled to the gallery's size; each run gets a Wine prefix
// of its own (one prefix shares its keyboard focus among its windows), hard-linked from the one
// ./demos windows made.
#include "checks.h"
#include "gallery.h"

#include <cstdlib>
#include <unistd.h>

namespace {

const std::string kWindowsBin = DEMO_WINDOWS_BIN;

std::string windowsPath(const std::string &path)
{
    std::string w = "Z:" + path;
    for (char &c : w)
        if (c == '/')
            c = '\\';
    return w;
}

std::string unixLines(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}

// A Wine prefix for this test process: the prepared one, its files hard-linked, its registry
// copied (Wine rewrites only those). Its wineserver is ended and the copy removed at exit.
struct Prefix {
    std::string path;
    Prefix()
    {
        const std::string tmpl = kWindowsBin + "/../wine-prefix";
        path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/demo-wine-" + std::to_string(getpid());
        std::string cmd = "rm -rf '" + path + "' && cp -al '" + tmpl + "' '" + path + "' && cp --remove-destination '" +
                          tmpl + "'/*.reg '" + path + "'/";
        if (system(cmd.c_str()) != 0)
            path.clear();
    }
    ~Prefix()
    {
        if (path.empty())
            return;
        std::string cmd = "WINEPREFIX='" + path + "' wineserver -k >/dev/null 2>&1; rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "could not remove the Wine prefix %s\n", path.c_str());
    }
};

demo::Options underWine(const demo::Program &p, const Prefix &prefix)
{
    demo::Options o;
    o.executable = kWindowsBin + "/" + p.name + ".exe";
    o.launcher = {"/usr/lib/wine/wine64"};
    o.title = p.title.empty() ? windowsPath(o.executable) : p.title;
    o.stdoutPty = false;
    o.exposeChild = true;
    o.env = {"WINEPREFIX=" + prefix.path, "WINEDEBUG=-all"};
    return o;
}

// As the gallery test compares; a window Win32 would not make as small is scaled to the
// gallery's size first.
::testing::AssertionResult likeGallery(const demo::Shot &shot)
{
    demo::Image gallery;
    if (!gallery.load(demo::sourceDir() + "/docs/gallery/" + shot.file))
        return ::testing::AssertionFailure() << "no gallery picture " << shot.file;
    demo::Image img = shot.image;
    if (!img.empty() && (img.width != gallery.width || img.height != gallery.height))
        img = img.scaled(gallery.width, gallery.height);
    return demo::resemblesGalleryPicture(img, gallery);
}

class UnderWine : public ::testing::TestWithParam<std::string> {};

TEST_P(UnderWine, DrawsReactsPrintsAndEndsAsOnLinux)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    // The Linux program first, alone (a fixed title names one window only), for its reports.
    std::string problem;
    std::vector<demo::Shot> native = demo::shoot(p, demo::Options(), &problem);
    EXPECT_EQ(problem, "") << "on Linux";
    Prefix prefix;
    ASSERT_FALSE(prefix.path.empty()) << "no Wine prefix; ./demos windows makes it";
    std::vector<demo::Shot> shots = demo::shoot(p, underWine(p, prefix), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(shots.size(), native.size());
    for (size_t i = 0; i < shots.size(); i++) {
        SCOPED_TRACE(shots[i].file);
        EXPECT_TRUE(likeGallery(shots[i]));
        EXPECT_EQ(unixLines(shots[i].report), native[i].report);
    }
}

// freeglut on Windows gives these windows no accumulation bits, so the sums are kept in memory:
// the edges must still be mixtures of eight passes (one flat-shaded pass shows under 200
// colours, eight over 700, as on Linux).
class AccumulationUnderWine : public ::testing::TestWithParam<std::string> {};

TEST_P(AccumulationUnderWine, EdgesAreAntialiased)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    Prefix prefix;
    ASSERT_FALSE(prefix.path.empty()) << "no Wine prefix; ./demos windows makes it";
    demo::App app(p.name, underWine(p, prefix));
    ASSERT_TRUE(app.ready(30)) << "standard error: " << app.errors();
    demo::Image img = app.settled();
    EXPECT_TRUE(demo::pictureHolds(img, img.distinctColours() > 700,
                                   std::to_string(img.distinctColours()) + " colours"));
    app.escape();
    EXPECT_EQ(app.waitExit(20), demo::exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Programs, AccumulationUnderWine, ::testing::Values("jitter_persp", "jitter_ortho"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

INSTANTIATE_TEST_SUITE_P(Programs, UnderWine, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
