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

#include <csignal>
#include <sstream>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder of the .exe files, as the build found it unless DEMO_WINDOWS_BIN names another
// (a link to it from a path of another kind).
const std::string kWindowsBin = demo::setting("DEMO_WINDOWS_BIN", DEMO_WINDOWS_BIN);
// Why the Windows builds are not there (their build failed); every test here then skips with it.
const std::string kNotRun = DEMO_WINDOWS_NOT_RUN;

// Declares nothing: one statement that skips the test where the Windows builds are not there.
#define SKIP_WHERE_NOT_BUILT()                                                                 \
    do {                                                                                       \
        if (!kNotRun.empty())                                                                  \
            GTEST_SKIP() << kNotRun;                                                           \
    } while (0)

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

// The command that ends the prefix's wineserver with everything running in it and removes the
// prefix; the signal handler runs it, so it is made beforehand.
std::string endCommand(const std::string &prefix)
{
    return "WINEPREFIX=" + demo::shellWord(prefix) + " wineserver -k >/dev/null 2>&1; rm -rf " + demo::shellWord(prefix);
}

// What the handler runs when a signal ends the test (Ctrl-C, a killed ctest): sh -c and the
// command, or nothing.
const char *gEndArgv[4] = {"/bin/sh", "-c", nullptr, nullptr};

void endOnSignal(int sig)
{
    if (gEndArgv[2]) {   // only async-signal-safe calls here
        pid_t child = fork();
        if (child == 0) {
            execv(gEndArgv[0], (char *const *)gEndArgv);
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// A Wine prefix for this test process, TMPDIR/demo-wine-PID-XXXXXX: the prepared one, its files
// hard-linked, its registry copied (Wine rewrites only those), and bin/, a link to the Windows
// builds, so that the programs' paths (their window titles) are this plain path whatever the
// checkout's holds: Wine writes a title in Latin-1, not in UTF-8. Its wineserver is ended and
// the copy removed at exit, or when a signal ends the test; ./demos test removes the copies of
// test processes that were killed outright.
struct Prefix {
    std::string path, end;
    Prefix()
    {
        const std::string tmpl = kWindowsBin + "/../wine-prefix";
        // A name no other process can hold: a killed run's prefix may carry this process's number
        // (numbers come round on a busy machine) while another ./demos test is sweeping it away.
        std::string name = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/demo-wine-" + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(name.data()))
            return;
        path = name;
        std::string cmd = "cp -al " + demo::shellWord(tmpl) + "/. " + demo::shellWord(path) +
                          " && cp --remove-destination " + demo::shellWord(tmpl) + "/*.reg " + demo::shellWord(path) + "/ && ln -s " +
                          demo::shellWord(kWindowsBin) + " " + demo::shellWord(path + "/bin");
        end = endCommand(path);
        gEndArgv[2] = end.c_str();
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            signal(sig, endOnSignal);
        if (system(cmd.c_str()) != 0) {
            if (system(end.c_str()) != 0)
                fprintf(stderr, "could not remove the Wine prefix %s\n", path.c_str());
            path.clear();
        }
    }
    ~Prefix()
    {
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        gEndArgv[2] = nullptr;
        if (!path.empty() && system(end.c_str()) != 0)
            fprintf(stderr, "could not remove the Wine prefix %s\n", path.c_str());
    }
};

demo::Options underWine(const demo::Program &p, const Prefix &prefix)
{
    demo::Options o;
    o.executable = prefix.path + "/bin/" + p.name + ".exe";
    o.launcher = {"/usr/lib/wine/wine64"};
    o.title = p.title.empty() ? windowsPath(o.executable) : p.title;
    o.stdoutPty = false;
    o.exposeChild = true;
    o.env = {"WINEPREFIX=" + prefix.path, "WINEDEBUG=-all"};
    return demo::onThisGL(o);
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
    if (demo::likeItsOtherPicture(shot, img))   // freeglut on Windows gives no accumulation buffer
        return ::testing::AssertionSuccess();
    return demo::resemblesGalleryPicture(img, gallery);
}

class UnderWine : public ::testing::TestWithParam<std::string> {};

TEST_P(UnderWine, DrawsReactsPrintsAndEndsAsOnLinux)
{
    SKIP_WHERE_NOT_BUILT();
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
    SKIP_WHERE_NOT_BUILT();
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

// The processes whose environment names WINEPREFIX=prefix.
std::vector<std::string> runningIn(const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &pid : demo::filesIn("/proc", "")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string env = demo::readFile("/proc/" + pid + "/environ"), entry;
        std::istringstream entries(env);
        bool in = false;
        while (std::getline(entries, entry, '\0'))
            in = in || entry == "WINEPREFIX=" + prefix;
        if (in)
            found.push_back(pid + " " + demo::folded(demo::readFile("/proc/" + pid + "/comm")));
    }
    return found;
}

// A child test process, ended however the test ends (a failed assertion too): SIGINT, which its
// prefix answers by ending what runs in it and removing it, then SIGKILL where it has not ended
// in 20 s; and waited for. ended() says that the test waited for it itself.
struct ChildTest {
    pid_t pid = -1;
    void ended() { pid = -1; }
    ~ChildTest()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGINT);
        double end = demo::deadline(20);
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            if (demo::now() > end) {
                fprintf(stderr, "the child test process %d did not end in 20 s on SIGINT: killed\n", (int)pid);
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return;
            }
            demo::pause(5);
        }
    }
};

// Ctrl-C (SIGINT) while a program runs under Wine: the test process that ends by it takes its
// prefix copy, wineserver and program with it.
TEST(WinePrefix, ASignalEndsWhatRunsInItAndRemovesIt)
{
    SKIP_WHERE_NOT_BUILT();
    SKIP_WHERE_THE_GL_CANNOT_SHOW("shaded_triangle");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ChildTest child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {   // a test process of its own: a prefix, a program in it, then it waits
        prctl(PR_SET_PDEATHSIG, SIGINT);   // and ends with this one, however that ends
        close(ready[0]);
        Prefix prefix;
        demo::App app("shaded_triangle", underWine(demo::program("shaded_triangle"), prefix));
        std::string line = (app.ready(30) ? "ready " : "failed ") + prefix.path + "\n";
        if (write(ready[1], line.data(), line.size()) < 0)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    std::string said;
    char buf[256];
    ssize_t n;
    while (said.find('\n') == std::string::npos && (n = read(ready[0], buf, sizeof buf)) > 0)
        said.append(buf, n);
    close(ready[0]);
    std::string prefix = said.substr(said.find(' ') + 1, said.find('\n') - said.find(' ') - 1);
    ASSERT_EQ(said.rfind("ready ", 0), 0u) << "the program under Wine did not start: " << said;
    ASSERT_FALSE(runningIn(prefix).empty()) << "nothing runs in " << prefix << " to be ended";
    kill(child.pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    child.ended();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_NE(access(prefix.c_str(), F_OK), 0) << prefix << " is still there";
    std::vector<std::string> left = runningIn(prefix);
    EXPECT_TRUE(left.empty()) << left.size() << " processes still run in " << prefix << ", the first " << left[0];
}

INSTANTIATE_TEST_SUITE_P(Programs, AccumulationUnderWine, ::testing::Values("jitter_persp", "jitter_ortho"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

INSTANTIATE_TEST_SUITE_P(Programs, UnderWine, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
