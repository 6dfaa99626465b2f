// A launched program, as a test works it: its process (process.h), its window on the display
// (display.h), whether it is idle (idle.h), and the waits built on them.
// Offers App: launch a program with Options, wait for its window and settled pictures, send it
// input, read its output and its end. Every wait that can run out says so: it reports the
// time-out through reportProblem (waits.h) and marks its result. What the GL in use needs is
// an option of the launch (Options::gl, which capabilities.h's onThisGL fills from the GL
// probe's file); the App itself never reads that file. Including this header gives the layers
// below it too.
#ifndef DEMO_APP_H
#define DEMO_APP_H

#include "display.h"
#include "idle.h"
#include "image.h"
#include "process.h"
#include "waits.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace demo {

// Where the built programs are (DEMO_BIN_DIR, else the build's own folder).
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

// What the GL in use needs of the App; by default nothing.
struct GLPolicy {
    // Input waits until the program is idle, for a GL that may leave input sent while a
    // program draws unhandled until the next event: what is sent then reaches the program.
    bool paceInput = false;
    // Why `written`, what the program wrote to standard error after Esc or a signal, is only
    // the lines the GL itself writes as a window ends just after drawing; empty where it is not
    // (and where the function is not set).
    std::function<std::string(const std::string &written)> endLinesOfTheGL;
    // Told once, with the program's name and that reason, when ownErrors leaves such lines out.
    std::function<void(const std::string &line)> layAtTheGLsDoor;
};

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
    GLPolicy gl = {};
};

class App {
public:
    explicit App(const std::string &name, Options opts = Options());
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
    // nothing left to draw (idle.h): an animation has then ended. False (and reported) when it
    // did not within the time, or when the program cannot be looked into.
    bool idle(double seconds = 10);
    // Waits until the program is idle, then captures until three successive pictures 30 ms
    // apart agree (the last drawing may still be on its way through the X server).
    Image settled(double seconds = 10);
    // Captures until pred holds, then lets the picture settle.
    Image waitPicture(const std::function<bool(const Image &)> &pred, const std::string &what,
                      double seconds = 10);
    Image waitChange(const Image &before, double seconds = 10);

    // Input; positions are window coordinates, (0, 0) at the top-left. X buttons: 1 left,
    // 2 middle, 3 right, 4 and 5 the wheel. Nothing is sent once the window is gone. With
    // Options::gl.paceInput each of these (resizes and exposes too) first waits until the
    // program is idle, once.
    void move(int x, int y);
    void press(int button, int x, int y);
    void release(int button, int x, int y);
    void click(int button, int x, int y);
    // A character, with the pointer moved onto the window's centre first (keys go to the
    // window under the pointer); capitals and shifted symbols are sent with Shift.
    void key(char c);
    // Each character in turn, all reaching the program together: it reads them at once, before
    // it draws again (with Options::gl.paceInput, each once it is idle).
    void keys(const std::string &text);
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
    // What the program itself wrote to standard error: everything, but, once it has ended, for
    // what came after Esc or a signal where Options::gl.endLinesOfTheGL finds that to be only
    // the GL's own lines; those are then laid at the GL's door, once.
    std::string ownErrors();
    // Waits until pred holds for everything read from standard output so far.
    bool waitOutput(const std::function<bool(const std::string &)> &pred, double seconds = 10);
    // Waits for the program to end. With Options::gl.paceInput, once it has been asked to end
    // (Esc, a signal) and waits idle, the pointer is moved by a pixel each second: that GL may
    // hold the Esc until another event comes.
    Exit waitExit(double seconds = 10);
    void signal(int sig);     // sends the signal to the program, as a Ctrl-C or a kill would
    pid_t programPid();   // the program itself, behind a launcher too; -1 while not found

private:
    void button(int button, bool down, int x, int y);   // the pointer moved there first
    WindowId findWindow();
    void timedOut(const std::string &what, double seconds, Image *img = nullptr);
    void markEnd();   // where standard error stood when the program was asked to end
    void paceInput();   // with Options::gl.paceInput, waits until the program is idle

    std::string name_, title_;
    bool exposeChild_ = false;
    GLPolicy gl_;
    std::string executable_;
    bool launched_ = false;
    Process process_;
    pid_t programPid_ = -1;
    size_t endMark_ = std::string::npos;
    bool endLaid_ = false;
    WindowId window_ = 0;
};

} // namespace demo

#endif
