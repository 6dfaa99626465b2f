#include "app.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace demo {

#ifndef DEMO_DEFAULT_BIN_DIR
// Without a folder from the build, programs are looked for in the current one.
#define DEMO_DEFAULT_BIN_DIR "."
#endif

std::string programPath(const std::string &name) { return setting("DEMO_BIN_DIR", DEMO_DEFAULT_BIN_DIR) + "/" + name; }

namespace {

// The file a launch runs: the built program of that name unless the options name another.
std::string executableOf(const std::string &name, const Options &o)
{
    return o.executable.empty() ? programPath(name) : o.executable;
}

// The invocation name: behind a launcher the program's path.
std::string argv0Of(const std::string &name, const Options &o)
{
    // The launcher is tested first, so behind one the argv0 option has no effect: the launcher
    // needs a path it can run, and a bare name might not be found.
    return !o.launcher.empty() ? executableOf(name, o) : o.argv0.empty() ? name : o.argv0;
}

std::vector<std::string> commandOf(const std::string &name, const Options &o)
{
    // For the name "a" with the argument "-x", the launcher {"apitrace", "trace", "-o", "x.trace"}
    // gives apitrace trace -o x.trace PATH/a -x; without a launcher the list is just a -x.
    std::vector<std::string> argv = o.launcher;
    argv.push_back(argv0Of(name, o));
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    return argv;
}

// Mesa reports every GL error on standard error with MESA_DEBUG set, where the checks expect
// nothing; a setting of the options comes later and wins. The program runs on this process's
// display.
std::vector<std::string> environmentOf(const Options &o)
{
    std::vector<std::string> env = {"MESA_DEBUG=1"};
    env.insert(env.end(), o.env.begin(), o.env.end());
    // Added last, so that it also wins over a DISPLAY among the options.
    env.push_back("DISPLAY=" + displayName());
    return env;
}

} // namespace

// process_ is started from executable_, so executable_ must stay declared before it in the class:
// members are initialised in that order. With a launcher the file started is the launcher's first
// word, and the program is only an argument to it.
App::App(const std::string &name, Options opts)
    : name_(name), title_(opts.title.empty() ? argv0Of(name, opts) : opts.title), exposeChild_(opts.exposeChild),
      gl_(opts.gl), executable_(executableOf(name, opts)), launched_(!opts.launcher.empty()),
      process_(opts.launcher.empty() ? executable_ : opts.launcher[0], commandOf(name, opts), environmentOf(opts),
               opts.stdoutPty)
{
}

void App::timedOut(const std::string &what, double seconds, Image *img)
{
    std::string message = name_ + ": " + what + " in " + secondsText(seconds);
    if (slowness() > 1)   // the waits' clock ran slower
        message += " (counted slower: " + loadText() + ")";
    if (img)
        img->problem = message;
    reportProblem(message);
}

bool App::alive() { return process_.alive(); }

WindowId App::findWindow()
{
    // Looked up only while the id is zero. Once found it is kept, so a program that changes its
    // title later is still followed.
    if (!window_)
        window_ = windowTitled(title_);
    return window_;
}

bool App::shown(double seconds)
{
    auto end = deadline(seconds);
    while (!findWindow()) {
        // A program that has ended will open no window, so this fails at once with how it ended
        // instead of using up the time.
        if (!alive()) {
            reportProblem(name_ + " ended (" + process_.exit().describe() + ") before its window \"" + title_ +
                          "\" appeared");
            return false;
        }
        if (now() > end) {
            timedOut("no window titled \"" + title_ + "\" appeared", seconds);
            return false;
        }
        pause(5);
    }
    // Both stages share one deadline: a window that appears after 3 of 10 seconds leaves idle 7.
    return idle(leftUntil(end));
}

bool App::ready(double seconds)
{
    auto end = deadline(seconds);
    if (!shown(seconds))
        return false;
    Image img = waitPicture([](const Image &i) { return !i.allBlack(); }, "a picture that is not all black",
                            leftUntil(end));
    return img.problem.empty() && !img.empty();
}

Image App::capture()
{
    process_.out();   // read what came, so that a program blocked writing goes on
    if (!findWindow())
        return Image{};
    return demo::capture(window_);
}

pid_t App::programPid()
{
    if (!launched_)
        return process_.pid();
    // The launcher may not have started the program yet, so the search is repeated at each call
    // until it succeeds. Until then the launcher's own pid is returned, and idle looks at the
    // launcher.
    if (programPid_ <= 0)
        programPid_ = descendantRunning(process_.pid(), executable_);
    return programPid_ > 0 ? programPid_ : process_.pid();
}

bool App::idle(double seconds)
{
    auto end = deadline(seconds);
    while (alive()) {
        pid_t pid = programPid();
        Activity a = activity(pid);
        // Tested before the deadline, so a program already waiting passes even when no time is
        // left.
        if (a == Activity::Waiting)
            return true;
        if (a == Activity::Unknown) {
            // Without a look into the program its pictures could only be taken as settled when
            // they agree, which is what fails by chance under load: say so instead.
            reportProblem(name_ + ": cannot look into the program (pid " + std::to_string(pid) + ": " +
                          strerror(errno) + ") to see it wait for input; the driver needs /proc and "
                          "pidfd_getfd (Linux 5.6) with permission to trace its own children");
            return false;
        }
        if (now() > end) {
            timedOut("awaited the program waiting for input with nothing left to draw, which did not come",
                     seconds);
            return false;
        }
        pause(2);
    }
    // A program that has ended has nothing left to handle and counts as idle; a caller that needs
    // it running must ask alive itself.
    return true;
}

Image App::settled(double seconds)
{
    auto end = deadline(seconds);
    // idle has already reported its failure, so the problem is only set on the picture here and
    // not reported a second time.
    if (!idle(seconds)) {
        Image img = capture();
        img.problem = name_ + ": still drawing after " + secondsText(seconds);
        return img;
    }
    Image last = capture();
    // Counts neighbouring pairs that agree, so 2 means three pictures alike. Captures A, B, B, B
    // give 0, 1, 2 and end the loop; a differing or empty capture starts the count again.
    int same = 0;
    while (same < 2) {
        if (now() > end) {
            timedOut("the picture did not settle (three alike, 30 ms apart)", seconds, &last);
            break;
        }
        pause(30);
        Image next = capture();
        same = (!next.empty() && next.diff(last, 0) == 0) ? same + 1 : 0;
        last = next;
    }
    return last;
}

Image App::waitPicture(const std::function<bool(const Image &)> &pred, const std::string &what,
                       double seconds)
{
    auto end = deadline(seconds);
    for (;;) {
        Image img = capture();
        if (!img.empty() && pred(img)) {
            // pred may have held only for a passing frame, so it is asked again of the settled
            // picture. If it no longer holds, polling goes on, unless settling itself failed: that
            // is already reported and ends the wait.
            img = settled(leftUntil(end));
            if (pred(img) || !img.problem.empty())
                return img;
        }
        if (now() > end || !alive()) {
            timedOut("awaited " + what + ", which did not come" +
                         (alive() ? "" : " (the program " + process_.exit().describe() + ")"),
                     seconds, &img);
            return img;
        }
        pause(5);
    }
}

Image App::waitChange(const Image &before, double seconds)
{
    // As waitPicture asks again once the picture has settled, a brief flicker that returns to
    // `before` does not count as a change.
    return waitPicture([&](const Image &i) { return i.diff(before, 0) != 0; },
                       "a change from the picture before", seconds);
}

Point App::windowOrigin() { return findWindow() ? demo::windowOrigin(window_) : Point{}; }

Size App::windowSize() { return findWindow() ? demo::windowSize(window_) : Size{}; }

std::string App::windowTitle() { return findWindow() ? demo::windowTitle(window_) : ""; }

void App::paceInput()
{
    // The result of idle is not used: when it fails, that is reported there and the input is still
    // sent.
    if (gl_.paceInput && alive())
        idle();
}

void App::move(int x, int y)
{
    if (!findWindow())
        return;
    paceInput();
    movePointer(window_, x, y);
}

void App::button(int button, bool down, int x, int y)
{
    if (!findWindow())
        return;
    movePointer(window_, x, y);
    paceInput();   // after the move, whose crossing events the program handles first
    sendButton(button, down);
}

void App::press(int button, int x, int y) { this->button(button, true, x, y); }

void App::release(int button, int x, int y) { this->button(button, false, x, y); }

void App::click(int button, int x, int y)
{
    // With paceInput the release also waits, until the program has handled the press and drawn.
    press(button, x, y);
    release(button, x, y);
}

void App::key(char c)
{
    if (!findWindow())
        return;
    Size s = demo::windowSize(window_);
    movePointer(window_, s.width / 2, s.height / 2);   // keys go to the window under the pointer
    paceInput();   // after the move, whose crossing events the program handles first
    sendKey(window_, c);
}

void App::keys(const std::string &text)
{
    if (!findWindow())
        return;
    // The pointer moved onto the window once, then the keys, so that keys given together ("ar")
    // reach the program together: it is stopped while they are sent and until they are in its
    // X connection, so that it reads them all at once, whatever the load (sent one by one, the
    // program could handle the first and run on, an animation to its end, before the second
    // comes). Where the GL needs input paced, each key waits for the program to be idle instead.
    Size s = demo::windowSize(window_);
    movePointer(window_, s.width / 2, s.height / 2);
    if (gl_.paceInput || text.size() < 2) {
        for (char c : text) {
            paceInput();
            sendKey(window_, c);
        }
        return;
    }
    pid_t pid = programPid();
    bool stopped = alive() && kill(pid, SIGSTOP) == 0;
    sendKeys(window_, text);
    deliverSent();
    if (stopped)
        kill(pid, SIGCONT);
}

void App::escape()
{
    // Marked before the key is sent, so that whatever the program writes in answer to Esc lies
    // after the mark.
    markEnd();
    key(27);
}

void App::markEnd()
{
    // The first mark stays: after Esc and then a signal, the end still counts from Esc.
    if (endMark_ == std::string::npos)
        endMark_ = process_.err().size();
}

void App::requestResize(int w, int h)
{
    if (!findWindow())
        return;
    paceInput();
    resizeWindow(window_, w, h);
}

bool App::resize(int w, int h)
{
    const double seconds = 10;
    requestResize(w, h);
    // The deadline starts after the request, so time spent pacing the input is not taken from it.
    auto end = deadline(seconds);
    for (;;) {
        Size s = windowSize();
        if (s.width == w && s.height == h)
            break;
        if (now() > end) {
            timedOut("the window did not become " + std::to_string(w) + " x " + std::to_string(h) +
                         " (it is " + std::to_string(s.width) + " x " + std::to_string(s.height) + ")",
                     seconds);
            return false;
        }
        pause(5);
    }
    // Settling has its own default time on top of the wait for the size.
    return settled().problem.empty();
}

void App::expose()
{
    if (!findWindow())
        return;
    paceInput();
    exposeWindow(window_, exposeChild_);
}

void App::fill(Rgb colour, bool expose)
{
    if (!findWindow())
        return;
    // A fill without an expose gives the program nothing to handle, so there is nothing to pace.
    if (expose)
        paceInput();
    fillWindow(window_, colour, expose);
}

void App::keepContentsOnResize()
{
    if (findWindow())
        demo::keepContentsOnResize(window_);
}

std::string App::output() { return process_.out(); }

std::string App::errors() { return process_.err(); }

std::string App::ownErrors()
{
    const std::string &err = process_.err();
    // The whole text is returned while the program runs, when nothing asked it to end, or when no
    // judge of the end lines is set.
    if (endMark_ == std::string::npos || alive() || !gl_.endLinesOfTheGL)
        return err;
    std::string why = gl_.endLinesOfTheGL(err.substr(endMark_));
    if (why.empty())
        return err;
    // Repeated calls cut the end off each time but report it only once. If 5 bytes came before
    // Esc, the mark is 5 and just those 5 are returned.
    if (!endLaid_ && gl_.layAtTheGLsDoor) {
        endLaid_ = true;
        gl_.layAtTheGLsDoor(name_ + ": " + why);
    }
    return err.substr(0, endMark_);
}

bool App::waitOutput(const std::function<bool(const std::string &)> &pred, double seconds)
{
    auto end = deadline(seconds);
    for (;;) {
        if (pred(process_.out()))
            return true;
        // Output may have arrived between the read above and the program's end, so pred is asked
        // once more after a last read.
        if (!alive())
            return pred(process_.out());
        // Running out of time is not reported here; the caller has to say what was missing.
        if (now() > end)
            return false;
        process_.awaitOutput(5);
    }
}

void App::signal(int sig)
{
    if (!alive())
        return;
    markEnd();
    process_.signal(sig);
}

Exit App::waitExit(double seconds)
{
    auto end = deadline(seconds);
    // A GL that leaves input sent while a program draws unhandled until the next event
    // (GLPolicy::paceInput; zink: its X traffic takes the event off the program's connection into
    // the program's own queue, and the program sleeps on the empty connection) can hold an Esc
    // so: where the program has been asked to end and waits idle a second later, a pointer
    // motion of a pixel, as a user's hand on the mouse makes, lets it through.
    bool nudges = gl_.paceInput && endMark_ != std::string::npos;
    double nudgeAt = deadline(1);
    int nudged = 0;
    while (alive()) {
        if (now() > end)
            return Exit{Exit::TimedOut, 0, seconds};
        if (nudges && now() > nudgeAt && findWindow() && activity(programPid()) == Activity::Waiting) {
            Size s = demo::windowSize(window_);
            movePointer(window_, s.width / 2 + (++nudged % 2), s.height / 2);
            nudgeAt = deadline(1);
        }
        pause(2);
    }
    // Read what is still buffered in the pipe or terminal after the exit.
    process_.out();
    process_.err();
    return process_.exit();
}

} // namespace demo
