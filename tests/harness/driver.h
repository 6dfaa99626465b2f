// Black-box driver for the demo programs: a private Xvfb per test process, a launched program
// with its standard output on a pseudo-terminal (or a pipe) and its standard error on a pipe,
// XTest input, window resizes and exposes, and pixel reads with XGetImage (from the window's
// composite pixmap, so a window reaching past the screen edge is read whole).
//
// Every wait that can run out says so: it reports the time-out through the reporter (a failed
// assertion in the test suites, a line on standard error in the tools) and marks its result.
#ifndef DEMO_DRIVER_H
#define DEMO_DRIVER_H

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

namespace demo {

// The default tolerance of a channel comparison, in 8-bit levels: two correct GLs may round a
// colour conversion or an interpolation differently by this much, as GL conformance tests allow.
constexpr int kTolerance = 3;
// The same program drawing the same state again, the same way: every pixel identical.
constexpr int kExact = 0;
// The same state reached another way (a full cycle of presses, a redraw after a resize): the
// float state may differ in its last bits, so a level of rounding either way.
constexpr int kSameState = 1;

struct Rgb {
    int r, g, b;
    int operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : b; }
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb &o) const { return !(*this == o); }
};

// 8-bit colour from components in 0..1.
Rgb rgb(double r, double g, double b);
bool near(Rgb a, Rgb b, int tolerance = kTolerance);
// The largest difference between the two colours' channels.
int channelDifference(Rgb a, Rgb b);
std::string str(Rgb c);

// A captured window picture; (0, 0) is the top-left pixel, as in X.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::string problem;   // why this is not the awaited picture (a time-out); empty when it is

    Rgb at(int x, int y) const { return pixels[(size_t)y * width + x]; }
    bool empty() const { return pixels.empty(); }
    bool allBlack() const;
    int count(const std::function<bool(Rgb)> &pred) const;
    int distinctColours() const;
    // Number of pixels that differ by more than the tolerance; a size mismatch counts all.
    int diff(const Image &other, int tolerance = kTolerance) const;
    // The w x h part with its top-left corner at (x, y), which must lie inside the picture.
    Image crop(int x, int y, int w, int h) const;
    // The picture scaled to w x h, each pixel taken from the nearest one.
    Image scaled(int w, int h) const;
    bool save(const std::string &path) const;
    bool load(const std::string &path);
    // Writes the picture under the test artifact folder as TAG.png (TAG-2.png and so on when
    // that exists already) and returns its path.
    std::string saveArtifact(const std::string &tag) const;
};

// Where a wait that ran out, or input that could not be given, is reported; the default
// writes the message to standard error.
void setTimeoutReporter(std::function<void(const std::string &)> report);
void reportProblem(const std::string &message);

// The private display of this test process (started on first use).
std::string displayName();

// Use the given X display (a user's, say) instead of starting a private one; call before the
// first App. Only the programs' own windows are then redirected for reading, windows are also
// found inside a window manager's frames, and keys are sent with the input focus on the window.
void useDisplay(const std::string &name);

// Where the built programs are.
std::string programPath(const std::string &name);

// The ASAN_OPTIONS setting for a program that a library is loaded ahead of (apitrace's GL
// wrapper, the frame tap), so ahead of the runtime of a program built with AddressSanitizer:
// the runtime works behind it, so its check of the order is turned off (a build without the
// sanitizer ignores the setting).
inline std::string asanBehindAPreload()
{
    const char *asan = getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0";
}

struct Options {
    std::string argv0 = {};  // invocation name; default: the program's name
    std::string title = {};  // the window title to look for; default: the invocation name
    std::vector<std::string> args = {};
    bool stdoutPty = true;      // false: a pipe, block-buffered unless the program flushes
    // A command that runs the program, such as {"apitrace", "trace", "-o", "x.trace"}; the
    // program's path is appended and is then the invocation name.
    std::vector<std::string> launcher = {};
    std::vector<std::string> env = {};  // NAME=value settings added to the program's environment
    std::string executable = {};  // the file to run; default: the built program of that name
    // Exposes go to the window's first child, where a window system draws GL into a child
    // window of its own (Wine does).
    bool exposeChild = false;
};

// How a process ended, or that it has not.
struct Exit {
    enum Kind { Running, Exited, Signalled, TimedOut } kind = Running;
    int code = 0;          // the exit status, or the signal
    double seconds = 0;    // how long a wait that ran out waited
    bool operator==(const Exit &o) const { return kind == o.kind && code == o.code; }
    std::string describe() const;
};
Exit exitedWith(int status);
Exit killedBy(int signal);

struct Point { int x = 0, y = 0; };
struct Size { int width = 0, height = 0; };

// The private X server's screen: no window can be larger.
constexpr Size kScreenSize{1600, 1200};

// A window size for a storm of resizes, drawn from `rng`: half the time an extreme (1 pixel
// across, or long and thin up to 1500 wide or 1000 tall), else anything up to 800 x 800.
inline Size stormWindowSize(std::mt19937 &rng)
{
    static const int extremes[][2] = {{1, 1}, {1500, 30}, {30, 1000}, {1, 600}, {600, 1}};
    if (rng() % 2) {
        int w = extremes[rng() % 5][0];
        return Size{w, extremes[rng() % 5][1]};
    }
    int w = 1 + (int)(rng() % 800);
    return Size{w, 1 + (int)(rng() % 800)};
}

// How many pixels of `got` lie outside their neighbourhood in `reference`: a channel beyond the
// tolerance of the reference pixel and of the range that channel takes in the reference's
// 3 x 3 neighbourhood of that pixel. *first is the first such pixel. Pictures of two sizes
// count every pixel. (resembles in checks.h explains the comparison.)
int outsideNeighbourhoods(const Image &got, const Image &reference, int tolerance, Point *first);
// The pixels that the gallery comparison lets lie outside: one in 10000.
int galleryAllowance(const Image &img);
// `got` is, within the gallery's comparison, the committed picture (resemblesGalleryPicture in
// checks.h, for the tools that rewrite the gallery only where a picture changed).
bool matchesGalleryPicture(const Image &got, const Image &committed);

class App {
public:
    explicit App(const std::string &name, Options opts = Options());
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    bool alive();
    // Waits for the window to be mapped and to show a picture that is not all black, then for
    // that picture to settle. False (and reported) when it did not within the time.
    bool ready(double seconds = 10);
    // Waits for the window to be mapped and the program to be idle, its first drawing done,
    // whatever it shows. False (and reported) when it did not within the time.
    bool shown(double seconds = 10);

    Image capture();
    // Waits until the program has handled everything sent to it and waits for more input, with
    // nothing left to draw: its event loop asleep (GLUT's on the X connection, a Windows
    // program's under Wine on its Wine server pipe) with nothing queued where it waits. An
    // animation has then ended. False (and reported) when it did not within the time, or when
    // the program cannot be looked into (no /proc or pidfd_getfd, or no permission).
    bool idle(double seconds = 10);
    // Waits until the program is idle, then captures until three successive pictures 30 ms
    // apart agree (the last drawing may still be on its way through the X server).
    Image settled(double seconds = 10);
    // Captures until pred holds, then lets the picture settle.
    Image waitPicture(const std::function<bool(const Image &)> &pred, const std::string &what,
                      double seconds = 10);
    Image waitChange(const Image &before, double seconds = 10);

    // Input; positions are window coordinates, (0, 0) at the top-left. X buttons: 1 left,
    // 2 middle, 3 right, 4 and 5 the wheel. Nothing is sent once the window is gone. On a GL
    // that may leave input sent while a program draws unhandled (capabilities.h), each event
    // waits until the program is idle; resizes and exposes too.
    void move(int x, int y);
    void press(int button, int x, int y);
    void release(int button, int x, int y);
    void click(int button, int x, int y);
    void key(char c);         // a character; capitals and shifted symbols are sent with Shift
    void keys(const std::string &text);   // each character in turn
    void escape();
    // Resizes the window and waits until it has the new size and a settled picture; false
    // (and reported) when it did not get the size in time.
    bool resize(int w, int h);
    void requestResize(int w, int h);  // returns at once
    void expose();            // asks for a redraw of the whole window without a resize
    // Fills the window with `colour` through the X server, with or without asking for a redraw,
    // so that any drawing of the program after it shows as a change, even of the same picture.
    void fill(Rgb colour, bool expose);
    // Keeps the window's contents where they are on a resize (north-west bit gravity), so that
    // shrinking it exposes nothing and GLUT draws exactly once, after the reshape.
    void keepContentsOnResize();
    Size windowSize();        // 0 x 0 when the window is gone
    std::string windowTitle();   // as the X server holds it; empty when the window is gone
    Point windowOrigin();     // on the screen; (0, 0) when the window is gone

    std::string output();     // everything read from standard output so far
    std::string errors();     // everything read from standard error so far
    // What the program itself wrote to standard error: everything, once it has ended, but for
    // what came after Esc or a signal where that is only lines the GL writes itself as any
    // single-buffered window ends just after drawing (the GL probe of this run found them).
    // Those are laid at the GL's door, once, in one line (capabilities.h).
    std::string ownErrors();
    // Waits until pred holds for everything read from standard output so far.
    bool waitOutput(const std::function<bool(const std::string &)> &pred, double seconds = 10);
    Exit waitExit(double seconds = 10);
    void signal(int sig);     // sends the signal to the program, as a Ctrl-C or a kill would

private:
    void pump();
    void button(int button, bool down, int x, int y);
    unsigned long findWindow();
    pid_t programPid();   // the program itself, behind a launcher too; -1 while not found
    void timedOut(const std::string &what, double seconds, Image *img = nullptr);
    void markEnd();   // where standard error stood when the program was asked to end
    // On a GL that may leave input sent while a program draws unhandled until the next event
    // (the GL probe of this run found it), input waits until the program is idle: what is
    // sent then reaches it.
    void paceInput();

    std::string name_, title_;
    bool exposeChild_ = false;
    std::string executable_;
    bool launched_ = false;
    pid_t pid_ = -1, programPid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    size_t endMark_ = std::string::npos;
    bool endLaid_ = false;
    unsigned long window_ = 0;
    Exit exit_;
};

} // namespace demo

#endif
