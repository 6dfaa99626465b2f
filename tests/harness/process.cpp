/*
 * Starts child programs, collects what they print and how they end, and looks up running processes
 * in /proc. A Process hands spawn the writing ends of its output channels and keeps the reading
 * ends, from which pump moves whatever has arrived into two growing strings. Asking for out, err
 * or alive pumps first, so reading the output also keeps a talkative child from blocking on a full
 * pipe. The exit status is collected once, in alive, and the destructor relies on that record to
 * know whether a wait is still due.
 */
#include "process.h"
#include "waits.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace demo {

namespace {

// Stops at end of file or at the first error other than an interrupted read; on a non-blocking
// descriptor that includes "nothing there yet", so the call does not wait.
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

// The parent of process `pid`, from /proc; -1 when it cannot be read.
pid_t parentOf(pid_t pid)
{
    FILE *f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return -1;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *close = strrchr(buf, ')');   // the command name may hold spaces and parentheses
    // Skips the state letter and takes the number after it: " S 7 ..." gives 7.
    int parent = -1;
    if (!close || sscanf(close + 1, " %*c %d", &parent) != 1)
        return -1;
    return parent;
}

} // namespace

std::string setting(const char *name, const char *otherwise)
{
    const char *value = getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : otherwise;
}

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

// Returns the child's pid, or -1 when fork fails. A program that cannot be executed shows up
// later, as exit code 127.
pid_t spawn(const std::string &file, const std::vector<std::string> &argv, int out, int err,
            const std::vector<std::string> &env, int keep)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child leads a new process group numbered by its own pid, which lets ~Process kill its
    // descendants along with it.
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    // A leftover copy of a pipe's writing end in the child would keep its reader from seeing end
    // of file.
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

Process::Process(const std::string &file, const std::vector<std::string> &argv,
                 const std::vector<std::string> &env, bool stdoutPty)
{
    int master = -1, slave = -1, errPipe[2], outPipe[2] = {-1, -1};
    if (stdoutPty) {
        // Raw mode turns output processing off, so a "\n" arrives as written and not as "\r\n".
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
    pid_ = spawn(file, argv, stdoutPty ? slave : outPipe[1], errPipe[1], env);
    if (stdoutPty) {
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

Process::~Process()
{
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

void Process::pump()
{
    readAll(outFd_, out_);
    readAll(errFd_, err_);
}

bool Process::alive()
{
    pump();
    if (exit_.kind != Exit::Running)
        return false;
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exit_ = WIFEXITED(st) ? exitedWith(WEXITSTATUS(st)) : killedBy(WTERMSIG(st));
        // Picks up what the child wrote between the first pump and its exit.
        pump();
        return false;
    }
    return true;
}

const std::string &Process::out()
{
    pump();
    return out_;
}

const std::string &Process::err()
{
    pump();
    return err_;
}

void Process::awaitOutput(int ms)
{
    // Only standard output ends the wait early; text on standard error does not.
    pollfd p{outFd_, POLLIN, 0};
    poll(&p, 1, ms);
}

void Process::signal(int sig) { kill(pid_, sig); }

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

// Sums nanoseconds over the threads that can still be read, so 2500000 gives 2.5; -1 when none
// can.
double threadsCpuMs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    bool any = false;
    for (int tid : numberedEntries(dir)) {
        FILE *f = fopen((dir + "/" + std::to_string(tid) + "/schedstat").c_str(), "r");
        double t = 0;
        if (f && fscanf(f, "%lf", &t) == 1) {
            ns += t;
            any = true;
        }
        if (f)
            fclose(f);
    }
    return any ? ns / 1e6 : -1;
}

pid_t descendantRunning(pid_t ancestor, const std::string &executable)
{
    char want[4096];
    if (!realpath(executable.c_str(), want))
        return -1;
    for (pid_t pid : numberedEntries("/proc")) {
        char exe[4096];
        // readlink adds no terminating zero, hence the spare byte.
        ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || (exe[n] = 0, strcmp(exe, want) != 0))
            continue;
        pid_t up = pid;
        // Climbs from parent to parent; reaching pid 1 or an unreadable process (-1) ends it. The
        // ancestor itself also matches.
        while (up > 1 && up != ancestor)
            up = parentOf(up);
        if (up == ancestor)
            return pid;
    }
    return -1;
}

} // namespace demo
