// Black-box driver for the demo programs: a private Xvfb per test process, a launched program
// with its standard output on a pseudo-terminal (or a pipe) and its standard error on a pipe,
// XTest input, window resizes and exposes, and pixel reads with XGetImage (from the window's
// composite pixmap, so a window reaching past the screen edge is read whole).
#ifndef DEMO_DRIVER_H
#define DEMO_DRIVER_H

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace demo {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb &o) const { return !(*this == o); }
};

// 8-bit colour from components in 0..1.
Rgb rgb(double r, double g, double b);
bool near(Rgb a, Rgb b, int tolerance = 3);
std::string str(Rgb c);

// A captured window picture; (0, 0) is the top-left pixel, as in X.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[(size_t)y * width + x]; }
    bool empty() const { return pixels.empty(); }
    bool allBlack() const;
    int count(const std::function<bool(Rgb)> &pred) const;
    int distinctColours() const;
    // Number of pixels that differ by more than the tolerance; a size mismatch counts all.
    int diff(const Image &other, int tolerance = 3) const;
    // The w x h part with its top-left corner at (x, y), which must lie inside the picture.
    Image crop(int x, int y, int w, int h) const;
    bool save(const std::string &path) const;
    bool load(const std::string &path);
    // Writes the picture under the test artifact folder and returns its path.
    std::string saveArtifact(const std::string &tag) const;
};

// The private display of this test process (started on first use).
std::string displayName();

// Where the built programs are.
std::string programPath(const std::string &name);

struct Options {
    std::string argv0 = {};  // invocation name, the window title but in masked_blend; default: name
    std::vector<std::string> args = {};
    bool stdoutPty = true;      // false: a pipe, block-buffered until exit
    // A command that runs the program, such as {"apitrace", "trace", "-o", "x.trace"}; the
    // program's path is appended, and the window title is then that path.
    std::vector<std::string> launcher = {};
    std::vector<std::string> env = {};  // NAME=value settings added to the program's environment
};

class App {
public:
    explicit App(const std::string &name, Options opts = Options());
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    bool alive();
    // Waits for the window to be mapped and its first picture to settle.
    bool ready(double seconds = 10);

    Image capture();
    // Captures until three successive pictures 30 ms apart agree.
    Image settled(double seconds = 10);
    // Captures until pred holds (then lets it settle); returns the last picture either way.
    Image waitPicture(const std::function<bool(const Image &)> &pred, double seconds = 10);
    Image waitChange(const Image &before, double seconds = 10);

    // Input; positions are window coordinates, (0, 0) at the top-left. X buttons: 1 left,
    // 2 middle, 3 right, 4 and 5 the wheel.
    void move(int x, int y);
    void press(int button, int x, int y);
    void release(int button, int x, int y);
    void click(int button, int x, int y);
    void key(char c);         // a character; capitals and shifted symbols are sent with Shift
    void escape();
    void resize(int w, int h);  // returns once the window has the new size and a settled picture
    void requestResize(int w, int h);  // returns at once
    void expose();            // asks for a redraw of the whole window without a resize
    // Keeps the window's contents where they are on a resize (north-west bit gravity), so that
    // shrinking it exposes nothing and GLUT draws exactly once, after the reshape.
    void keepContentsOnResize();
    void windowSize(int *w, int *h);
    void windowOrigin(int *x, int *y);

    std::string output();     // everything read from standard output so far
    std::string errors();     // everything read from standard error so far
    // Waits until pred holds for everything read from standard output so far.
    bool waitOutput(const std::function<bool(const std::string &)> &pred, double seconds = 10);
    // Waits for the process to end; returns its exit status, or -1 for a signal or time-out.
    int waitExit(double seconds = 10);

private:
    void pump();
    unsigned long findWindow();

    std::string title_;
    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    unsigned long window_ = 0;
    int status_ = -2;
};

} // namespace demo

#endif
