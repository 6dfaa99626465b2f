#include "driver.h"
#include "capabilities.h"
#include "programs.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace demo {

namespace {

// Seconds on a monotonic clock. (The waits below poll at a few milliseconds; <chrono> and
// <thread> would double this file's compile time, which ./demos run waits for.)
double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

double deadline(double seconds) { return now() + seconds; }

// What is left until the deadline for a wait that follows another, but at least a second.
double leftUntil(double end) { return std::max(1.0, end - now()); }

void pause(int ms)
{
    timespec t{ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

int ignoreXErrors(::Display *, XErrorEvent *) { return 0; }

std::function<void(const std::string &)> &reporter()
{
    static std::function<void(const std::string &)> r = [](const std::string &m) {
        fprintf(stderr, "driver: %s\n", m.c_str());
    };
    return r;
}

std::string secondsText(double s)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// Starts a child process: `file` is run (looked up on PATH when it has no slash) with the
// arguments argv, argv[0] being the invocation name, in a session of its own, with standard
// input from /dev/null, standard output and error on the given descriptors (-1: /dev/null),
// the extra NAME=value settings, and every other descriptor but `keep` closed. The child is
// killed when this process dies.
pid_t spawn(const std::string &file, const std::vector<std::string> &argv, int out, int err,
            const std::vector<std::string> &env = {}, int keep = -1)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    for (int fd = 3; fd < 256; fd++)
        if (fd != keep)
            close(fd);
    for (const std::string &e : env)
        putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(file.c_str(), args.data());
    _exit(127);
}

std::string &chosenDisplay()
{
    static std::string name;
    return name;
}

// The private X server of this test process, started on first use and killed at exit; or the
// display chosen with useDisplay.
struct Server {
    pid_t pid = -1;
    std::string name;
    ::Display *dpy = nullptr;
    bool shared = false;   // someone else's display: leave its other windows alone

    Server()
    {
        if (!chosenDisplay().empty()) {
            shared = true;
            name = chosenDisplay();
            dpy = XOpenDisplay(name.c_str());
            if (!dpy) {
                fprintf(stderr, "driver: cannot open the display %s\n", name.c_str());
                exit(1);
            }
            XSetErrorHandler(ignoreXErrors);
            int ev, er, maj, min;
            if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min) || !XCompositeQueryExtension(dpy, &ev, &er)) {
                fprintf(stderr, "driver: the display %s lacks XTest or Composite\n", name.c_str());
                exit(1);
            }
            return;
        }
        int fds[2];
        if (pipe(fds) != 0)
            abort();
        pid = spawn("Xvfb", {"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                     "-screen", "0", std::to_string(kScreenSize.width) + "x" + std::to_string(kScreenSize.height) + "x24"}, -1, -1, {}, fds[1]);
        close(fds[1]);
        char buf[32];
        std::string number;
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            number.append(buf, n);
            if (number.find('\n') != std::string::npos)
                break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (number.empty()) {
            fprintf(stderr, "driver: Xvfb did not start (is it installed?)\n");
            exit(1);
        }
        name = ":" + number;
        dpy = XOpenDisplay(name.c_str());
        if (!dpy) {
            fprintf(stderr, "driver: cannot open the private display %s\n", name.c_str());
            exit(1);
        }
        XSetErrorHandler(ignoreXErrors);  // a window that vanishes mid-request is no failure
        int ev, er, maj, min;
        if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) {
            fprintf(stderr, "driver: the private display has no XTest\n");
            exit(1);
        }
        // Every window keeps its picture in a pixmap of its own, so that it can be read whole
        // even where it reaches past the screen edge (unplaced windows open at -1, -1).
        XCompositeRedirectSubwindows(dpy, DefaultRootWindow(dpy), CompositeRedirectAutomatic);
    }
    ~Server()
    {
        if (dpy)
            XCloseDisplay(dpy);
        if (pid > 0) {   // Xvfb ends on SIGTERM; one that does not within 2 s is killed
            kill(pid, SIGTERM);
            double end = deadline(2);
            while (waitpid(pid, nullptr, WNOHANG) == 0) {
                if (now() > end) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                    break;
                }
                pause(5);
            }
        }
    }
};

Server &server()
{
    static Server s;
    return s;
}

::Display *dpy() { return server().dpy; }

void readAll(int fd, std::string &into)
{
    if (fd < 0)
        return;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            into.append(buf, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

// A number from a /proc file: the field after `key` (or the first field with an empty key).
long procField(const std::string &path, const std::string &key)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[512];
    long value = -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key.c_str(), key.size()) == 0) {
            value = strtol(line + key.size(), nullptr, 0);
            break;
        }
    fclose(f);
    return value;
}

// The entries of a /proc folder that are numbers: processes, a process's threads (task/) or its
// descriptors (fd/).
std::vector<int> numberedEntries(const std::string &dir)
{
    std::vector<int> numbers;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (isdigit((unsigned char)e->d_name[0]))
                numbers.push_back(atoi(e->d_name));
        closedir(d);
    }
    return numbers;
}

// The threads of the process, the main thread first.
std::vector<pid_t> threads(pid_t pid)
{
    std::vector<pid_t> tids = {pid};
    for (int tid : numberedEntries("/proc/" + std::to_string(pid) + "/task"))
        if (tid != pid)
            tids.push_back(tid);
    return tids;
}

// How often the threads have been switched out; it changes whenever one of them has run.
long switches(pid_t pid, const std::vector<pid_t> &tids)
{
    long n = 0;
    for (pid_t tid : tids) {
        std::string status = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status";
        n += procField(status, "voluntary_ctxt_switches:") + procField(status, "nonvoluntary_ctxt_switches:");
    }
    return n;
}

// The system call a thread is blocked in and its first argument; false while it runs.
bool blockedIn(pid_t pid, pid_t tid, long *number, unsigned long *arg)
{
    FILE *f = fopen(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall").c_str(), "r");
    if (!f)
        return false;
    int fields = fscanf(f, "%ld %lx", number, arg);
    fclose(f);
    return fields == 2;   // not "running", nor blocked outside a system call
}

// Bytes waiting to be read on descriptor fd of the process: kCannotLook when this process may not
// look (no pidfd_getfd, or no permission), kGone when the descriptor is not there to count (just
// closed, or not a stream), which the next look settles.
const long kCannotLook = -1, kGone = -2;
long queuedOn(pid_t pid, int fd)
{
    int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (pidfd < 0)
        return errno == ESRCH ? kGone : kCannotLook;
    int copy = (int)syscall(SYS_pidfd_getfd, pidfd, fd, 0);
    int error = errno;
    close(pidfd);
    if (copy < 0)
        return error == EBADF || error == ESRCH ? kGone : kCannotLook;
    int n = 0;
    if (ioctl(copy, FIONREAD, &n) != 0)
        n = (int)kGone;
    close(copy);
    return n;
}

// What descriptor fd of the process is ("socket:[N]", "pipe:[N]", a path); empty when closed.
std::string descriptor(pid_t pid, int fd)
{
    char link[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), link,
                         sizeof link - 1);
    return n > 0 ? std::string(link, n) : std::string();
}

// The open descriptors of the process.
std::vector<int> descriptors(pid_t pid) { return numberedEntries("/proc/" + std::to_string(pid) + "/fd"); }

// The state of a program as its main thread shows it.
enum class Activity { Busy, Waiting, Unknown };

// A program waits for input with nothing left to do when its main thread is blocked where its
// event loop sleeps, nothing has arrived where it waits, and it has not run in between:
// - GLUT on X sleeps in select() on its X connection, and only when it has no idle callback, no
//   redisplay pending and no event queued;
// - a Windows program under Wine sleeps reading a pipe of its own that the Wine server writes to
//   when a message or X input comes for it (its X connections must be empty too).
// Its other threads (a GL's workers, a presentation thread that shows a frame after the main
// thread has gone on) must all be parked, waiting on a futex for work.
Activity activity(pid_t pid)
{
    if (access(("/proc/" + std::to_string(pid) + "/syscall").c_str(), R_OK) != 0)
        return errno == ENOENT ? Activity::Busy : Activity::Unknown;   // ended: alive() tells
    std::vector<pid_t> tids = threads(pid);
    long before = switches(pid, tids);
    long number = -1;
    unsigned long arg = 0;
    for (size_t i = 1; i < tids.size(); i++)
        if (!blockedIn(pid, tids[i], &number, &arg) || number != SYS_futex)
            return Activity::Busy;
    if (!blockedIn(pid, pid, &number, &arg))
        return Activity::Busy;
    std::vector<int> watched;
    if ((number == SYS_select || number == SYS_pselect6) && arg > 0) {
        watched.push_back((int)arg - 1);
    } else if (number == SYS_read) {
        std::string pipe = descriptor(pid, (int)arg);
        int ends = 0;
        std::vector<int> fds = descriptors(pid);
        for (int fd : fds)
            ends += descriptor(pid, fd) == pipe;
        if (pipe.rfind("pipe:", 0) != 0 || ends < 2)
            return Activity::Busy;   // reading something else, such as a reply
        watched.push_back((int)arg);
        for (int fd : fds)
            if (descriptor(pid, fd).rfind("socket:", 0) == 0)
                watched.push_back(fd);
    } else {
        return Activity::Busy;
    }
    for (int fd : watched) {
        long queued = queuedOn(pid, fd);
        if (queued == kCannotLook)
            return Activity::Unknown;
        if (queued != 0)
            return Activity::Busy;
    }
    return switches(pid, threads(pid)) == before ? Activity::Waiting : Activity::Busy;
}

// The parent of process `pid`, from /proc; -1 when it cannot be read.
pid_t parentOf(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');   // the command name may hold spaces and parentheses
    int parent = -1;
    if (close == std::string::npos || sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1)
        return -1;
    return parent;
}

// The process below `ancestor` (a launcher such as apitrace, or a tool that starts the program
// in a session of its own) that runs `executable`; -1 when there is none (a launcher that
// becomes the program, as Wine does, runs itself).
pid_t descendantRunning(pid_t ancestor, const std::string &executable)
{
    char want[4096];
    if (!realpath(executable.c_str(), want))
        return -1;
    for (pid_t pid : numberedEntries("/proc")) {
        char exe[4096];
        ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || (exe[n] = 0, strcmp(exe, want) != 0))
            continue;
        pid_t up = pid;
        while (up > 1 && up != ancestor)
            up = parentOf(up);
        if (up == ancestor)
            return pid;
    }
    return -1;
}

} // namespace

void setTimeoutReporter(std::function<void(const std::string &)> report) { reporter() = std::move(report); }

void reportProblem(const std::string &message) { reporter()(message); }

std::string Exit::describe() const
{
    switch (kind) {
    case Running:
        return "still running";
    case Exited:
        return "exited with " + std::to_string(code);
    case Signalled:
        return "killed by signal " + std::to_string(code) + " (" + strsignal(code) + ")";
    case TimedOut:
        return "did not exit in " + secondsText(seconds);
    }
    return "?";
}

Exit exitedWith(int status) { return Exit{Exit::Exited, status, 0}; }

Exit killedBy(int signal) { return Exit{Exit::Signalled, signal, 0}; }

std::string displayName() { return server().name; }

void useDisplay(const std::string &name) { chosenDisplay() = name; }

#ifndef DEMO_DEFAULT_BIN_DIR
#define DEMO_DEFAULT_BIN_DIR "."
#endif

std::string programPath(const std::string &name) { return setting("DEMO_BIN_DIR", DEMO_DEFAULT_BIN_DIR) + "/" + name; }

App::App(const std::string &name, Options opts) : name_(name)
{
    Server &s = server();
    std::string path = opts.executable.empty() ? programPath(name) : opts.executable;
    exposeChild_ = opts.exposeChild;
    std::string argv0 = !opts.launcher.empty() ? path : opts.argv0.empty() ? name : opts.argv0;
    title_ = opts.title.empty() ? argv0 : opts.title;
    executable_ = path;
    launched_ = !opts.launcher.empty();

    int master = -1, slave = -1, errPipe[2], outPipe[2] = {-1, -1};
    if (opts.stdoutPty) {
        struct termios raw;
        memset(&raw, 0, sizeof raw);
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
            abort();
    } else if (pipe(outPipe) != 0) {
        abort();
    }
    if (pipe(errPipe) != 0)
        abort();

    std::vector<std::string> argv = opts.launcher;
    argv.push_back(argv0);
    argv.insert(argv.end(), opts.args.begin(), opts.args.end());
    // Mesa reports every GL error on standard error with MESA_DEBUG set, where the checks
    // expect nothing; a setting of the options comes later and wins.
    std::vector<std::string> env = {"MESA_DEBUG=1"};
    env.insert(env.end(), opts.env.begin(), opts.env.end());
    env.push_back("DISPLAY=" + s.name);
    pid_ = spawn(opts.launcher.empty() ? path : opts.launcher[0], argv,
                 opts.stdoutPty ? slave : outPipe[1], errPipe[1], env);
    if (opts.stdoutPty) {
        close(slave);
        outFd_ = master;
    } else {
        close(outPipe[1]);
        outFd_ = outPipe[0];
    }
    close(errPipe[1]);
    errFd_ = errPipe[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
}

App::~App()
{
    // The program runs in a session and process group of its own, with whatever a launcher
    // started beside it: all of it ends with the test.
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        if (exit_.kind == Exit::Running)
            waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

void App::pump()
{
    readAll(outFd_, out_);
    readAll(errFd_, err_);
}

void App::timedOut(const std::string &what, double seconds, Image *img)
{
    std::string message = name_ + ": " + what + " in " + secondsText(seconds);
    if (img)
        img->problem = message;
    reporter()(message);
}

bool App::alive()
{
    pump();
    if (exit_.kind != Exit::Running)
        return false;
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exit_ = WIFEXITED(st) ? exitedWith(WEXITSTATUS(st)) : Exit{Exit::Signalled, WTERMSIG(st), 0};
        pump();
        return false;
    }
    return true;
}

// The first viewable window titled `title` at the level below `w`, else further down (a window
// manager puts each window into a frame of its own).
static Window windowTitled(::Display *d, Window w, const std::string &title, int depth)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    for (unsigned int i = 0; i < n && !found; i++) {
        char *name = nullptr;
        XWindowAttributes wa;
        if (XFetchName(d, children[i], &name) && name && title == name &&
            XGetWindowAttributes(d, children[i], &wa) && wa.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
    }
    for (unsigned int i = 0; i < n && !found && depth > 0; i++)
        found = windowTitled(d, children[i], title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

unsigned long App::findWindow()
{
    if (window_)
        return window_;
    Server &s = server();
    window_ = windowTitled(s.dpy, DefaultRootWindow(s.dpy), title_, s.shared ? 3 : 0);
    if (window_ && s.shared) {   // a pixmap of its own to read, while it still shows on the screen
        XCompositeRedirectWindow(s.dpy, window_, CompositeRedirectAutomatic);
        XSync(s.dpy, False);
    }
    return window_;
}

bool App::shown(double seconds)
{
    auto end = deadline(seconds);
    while (!findWindow()) {
        if (!alive()) {
            reporter()(name_ + " ended (" + exit_.describe() + ") before its window \"" + title_ +
                       "\" appeared");
            return false;
        }
        if (now() > end) {
            timedOut("no window titled \"" + title_ + "\" appeared", seconds);
            return false;
        }
        pause(5);
    }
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
    pump();
    Image img;
    if (!findWindow())
        return img;
    ::Display *d = dpy();
    XWindowAttributes wa;
    XSync(d, False);
    if (XGetWindowAttributes(d, window_, &wa)) {
        Pixmap pm = XCompositeNameWindowPixmap(d, window_);
        XImage *xi = XGetImage(d, pm, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
        XFreePixmap(d, pm);
        if (xi) {
            img.width = wa.width;
            img.height = wa.height;
            img.pixels.resize((size_t)img.width * img.height);
            for (int y = 0; y < img.height; y++)
                for (int x = 0; x < img.width; x++) {
                    unsigned long p = XGetPixel(xi, x, y);
                    img.pixels[(size_t)y * img.width + x] =
                        Rgb{(int)(p >> 16 & 255), (int)(p >> 8 & 255), (int)(p & 255)};
                }
            XDestroyImage(xi);
        }
    }
    return img;
}

pid_t App::programPid()
{
    if (!launched_)
        return pid_;
    if (programPid_ <= 0)
        programPid_ = descendantRunning(pid_, executable_);
    return programPid_ > 0 ? programPid_ : pid_;
}

bool App::idle(double seconds)
{
    auto end = deadline(seconds);
    while (alive()) {
        pid_t pid = programPid();
        Activity a = activity(pid);
        if (a == Activity::Waiting)
            return true;
        if (a == Activity::Unknown) {
            // Without a look into the program its pictures could only be taken as settled when
            // they agree, which is what fails by chance under load: say so instead.
            reporter()(name_ + ": cannot look into the program (pid " + std::to_string(pid) + ": " +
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
    return true;
}

Image App::settled(double seconds)
{
    auto end = deadline(seconds);
    if (!idle(seconds)) {
        Image img = capture();
        img.problem = name_ + ": still drawing after " + secondsText(seconds);
        return img;
    }
    Image last = capture();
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
            img = settled(leftUntil(end));
            if (pred(img) || !img.problem.empty())
                return img;
        }
        if (now() > end || !alive()) {
            timedOut("awaited " + what + ", which did not come" +
                         (alive() ? "" : " (the program " + exit_.describe() + ")"),
                     seconds, &img);
            return img;
        }
        pause(5);
    }
}

Image App::waitChange(const Image &before, double seconds)
{
    return waitPicture([&](const Image &i) { return i.diff(before, 0) != 0; },
                       "a change from the picture before", seconds);
}

Point App::windowOrigin()
{
    Point p;
    Window child;
    ::Display *d = dpy();
    if (!findWindow() || !XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child))
        return Point{};
    return p;
}

Size App::windowSize()
{
    XWindowAttributes wa;
    if (!findWindow() || !XGetWindowAttributes(dpy(), window_, &wa))
        return Size{};
    return Size{wa.width, wa.height};
}

std::string App::windowTitle()
{
    char *name = nullptr;
    if (!findWindow() || !XFetchName(dpy(), window_, &name) || !name)
        return "";
    std::string title = name;
    XFree(name);
    return title;
}

void App::paceInput()
{
    if (!glCapabilities().inputs.present && alive())
        idle();
}

void App::move(int x, int y)
{
    if (!findWindow())
        return;
    paceInput();
    Point o = windowOrigin();
    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), o.x + x, o.y + y, CurrentTime);
    XSync(dpy(), False);
}

void App::button(int button, bool down, int x, int y)
{
    move(x, y);
    if (!window_)
        return;
    paceInput();
    XTestFakeButtonEvent(dpy(), button, down, CurrentTime);
    XSync(dpy(), False);
}

void App::press(int button, int x, int y) { this->button(button, true, x, y); }

void App::release(int button, int x, int y) { this->button(button, false, x, y); }

void App::click(int button, int x, int y)
{
    press(button, x, y);
    release(button, x, y);
}

static void sendKeysym(::Display *d, KeySym ks)
{
    KeyCode kc = XKeysymToKeycode(d, ks);
    if (!kc)
        return;
    bool shift = XkbKeycodeToKeysym(d, kc, 0, 0) != ks && XkbKeycodeToKeysym(d, kc, 0, 1) == ks;
    KeyCode shiftKc = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftKc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKc, False, CurrentTime);
    XSync(d, False);
}

void App::key(char c)
{
    Size s = windowSize();
    if (!window_)
        return;
    move(s.width / 2, s.height / 2);  // keys go to the window under the pointer
    if (server().shared)              // or, with a window manager, to the focused one
        XSetInputFocus(dpy(), window_, RevertToParent, CurrentTime);
    paceInput();
    KeySym ks = c == '\n' ? XK_Return : c == '\t' ? XK_Tab : c == '\b' ? XK_BackSpace
              : c == 27 ? XK_Escape : c == ' ' ? XK_space : (KeySym)(unsigned char)c;
    sendKeysym(dpy(), ks);
}

void App::keys(const std::string &text)
{
    for (char c : text)
        key(c);
}

void App::escape()
{
    markEnd();
    key(27);
}

void App::markEnd()
{
    pump();
    if (endMark_ == std::string::npos)
        endMark_ = err_.size();
}

void App::requestResize(int w, int h)
{
    if (!findWindow())
        return;
    paceInput();
    XResizeWindow(dpy(), window_, w, h);
    XSync(dpy(), False);
}

bool App::resize(int w, int h)
{
    const double seconds = 10;
    requestResize(w, h);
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
    return settled().problem.empty();
}

void App::expose()
{
    if (!findWindow())
        return;
    paceInput();
    Window target = window_, root, parent, *children = nullptr;
    unsigned int n = 0;
    if (exposeChild_ && XQueryTree(dpy(), window_, &root, &parent, &children, &n) && n > 0)
        target = children[0];
    if (children)
        XFree(children);
    XClearArea(dpy(), target, 0, 0, 0, 0, True);
    XSync(dpy(), False);
}

void App::fill(Rgb colour, bool expose)
{
    if (!findWindow())
        return;
    if (expose)
        paceInput();
    XSetWindowBackground(dpy(), window_, (unsigned long)colour.r << 16 | colour.g << 8 | colour.b);
    XClearArea(dpy(), window_, 0, 0, 0, 0, expose);
    XSetWindowBackgroundPixmap(dpy(), window_, None);   // as GLUT left it: drawing alone fills it
    XSync(dpy(), False);
}

void App::keepContentsOnResize()
{
    if (!findWindow())
        return;
    XSetWindowAttributes a;
    a.bit_gravity = NorthWestGravity;
    XChangeWindowAttributes(dpy(), window_, CWBitGravity, &a);
    XSync(dpy(), False);
}

std::string App::output()
{
    pump();
    return out_;
}

std::string App::errors()
{
    pump();
    return err_;
}

std::string App::ownErrors()
{
    pump();
    if (endMark_ == std::string::npos || alive())
        return err_;
    std::string why = endLinesOfTheGL(glCapabilities(), err_.substr(endMark_));
    if (why.empty())
        return err_;
    if (!endLaid_) {
        endLaid_ = true;
        layAtTheGLsDoor(name_ + ": " + why);
    }
    return err_.substr(0, endMark_);
}

bool App::waitOutput(const std::function<bool(const std::string &)> &pred, double seconds)
{
    auto end = deadline(seconds);
    for (;;) {
        pump();
        if (pred(out_))
            return true;
        if (!alive()) {
            pump();
            return pred(out_);
        }
        if (now() > end)
            return false;
        pollfd p{outFd_, POLLIN, 0};
        poll(&p, 1, 5);
    }
}

void App::signal(int sig)
{
    if (!alive())
        return;
    markEnd();
    kill(pid_, sig);
}

Exit App::waitExit(double seconds)
{
    auto end = deadline(seconds);
    while (alive()) {
        if (now() > end)
            return Exit{Exit::TimedOut, 0, seconds};
        pause(2);
    }
    // Read what is still buffered in the pipe or terminal after the exit.
    pump();
    return exit_;
}

} // namespace demo
