// The Windows builds (MinGW-w64) of every program of programs.txt, run under Wine on the private
// X server through the same driver: the start picture against the Linux gallery, the next
// gallery picture after its input, the printed report against the Linux program's for the same
// input, and Esc with status 0 and nothing on standard error.
//
// What differs under Wine, and how it is met here: the window title is the Windows path of the
// program; standard output is read from a pipe (Wine rewrites a terminal's) and ends its lines
// with \r\n; exposes go to the GL child window; a Win32 window is at least 104 pixels wide, so a
// narrower start picture is compared scaled to the gallery's size; each run gets a Wine prefix
// of its own (one prefix shares its keyboard focus among its windows), hard-linked from the one
// ./demos windows made.
#include "actions.h"
#include "checks.h"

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

demo::Image galleryPicture(const demo::Program &p, const demo::Picture &pic)
{
    demo::Image img;
    img.load(demo::sourceDir() + "/docs/gallery/" + p.name + "-" + pic.state + ".png");
    return img;
}

// As the gallery test compares: within 3 of a pixel or its neighbourhood, but for one pixel in
// 10000; a window Win32 would not make as small is scaled to the gallery's size first.
::testing::AssertionResult likeGallery(const demo::Image &got, const demo::Image &gallery)
{
    if (gallery.empty())
        return ::testing::AssertionFailure() << "no gallery picture";
    demo::Image img = got;
    if (!got.empty() && (got.width != gallery.width || got.height != gallery.height))
        img = got.scaled(gallery.width, gallery.height);
    return demo::resembles(img, gallery, img.width * img.height / 10000);
}

class UnderWine : public ::testing::TestWithParam<std::string> {};

TEST_P(UnderWine, DrawsReactsPrintsAndEndsAsOnLinux)
{
    const demo::Program &p = demo::program(GetParam());
    ASSERT_FALSE(p.pictures.empty()) << "programs.txt gives " << p.name << " no pictures";
    // The start picture, and the next after its input, as the gallery has them; a program whose
    // first gallery picture needs input (a reshape) is given that input first. The Linux program
    // given the same input first, alone (a fixed title names one window only), for its report.
    std::vector<demo::Picture> shown(p.pictures.begin(), p.pictures.begin() + std::min<size_t>(2, p.pictures.size()));
    std::string linuxReport;
    {
        START(native, p.name);
        demo::Image last = native.settled();
        for (const demo::Picture &pic : shown)
            if (!pic.actions.empty())
                last = demo::act(native, pic.actions, last);
        linuxReport = native.output();
        demo::expectCleanEscape(native);
    }
    Prefix prefix;
    ASSERT_FALSE(prefix.path.empty()) << "no Wine prefix; ./demos windows makes it";
    demo::App app(p.name, underWine(p, prefix));
    ASSERT_TRUE(app.ready(30)) << "standard error: " << app.errors();
    demo::Image last = app.settled();
    for (const demo::Picture &pic : shown) {
        SCOPED_TRACE(p.name + "-" + pic.state);
        if (!pic.actions.empty())
            last = demo::act(app, pic.actions, last);
        EXPECT_TRUE(likeGallery(last, galleryPicture(p, pic)));
    }
    EXPECT_TRUE(app.waitOutput([&](const std::string &o) { return unixLines(o).size() >= linuxReport.size(); }, 5));
    EXPECT_EQ(unixLines(app.output()), linuxReport);
    app.escape();
    EXPECT_EQ(app.waitExit(20), demo::exitedWith(0));
    EXPECT_EQ(app.errors(), "");
}

// freeglut on Windows gives these windows no accumulation bits, so the sums are kept in memory:
// the edges must still be mixtures of eight passes (one flat-shaded pass shows under 200
// colours, eight over 700, as on Linux).
class AccumulationUnderWine : public ::testing::TestWithParam<std::string> {};

TEST_P(AccumulationUnderWine, EdgesAreAntialiased)
{
    const demo::Program &p = demo::program(GetParam());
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
