// Processes: a child started the way the driver runs programs, what it writes, and how it ended.
// Offers Process (a session and process group of its own, standard input from /dev/null,
// standard output on a pseudo-terminal or a pipe, standard error on a pipe, the whole group
// killed when the Process goes), spawn for a plain child, and the look through /proc for the
// process that a launcher started. Assumes Linux (/proc, openpty); knows nothing of X or GL.
#ifndef DEMO_PROCESS_H
#define DEMO_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace demo {

// The environment's setting `name` where it is set and not empty, else `otherwise` (the build's
// own path, compiled in).
std::string setting(const char *name, const char *otherwise);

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

// Starts a child process: `file` is run (looked up on PATH when it has no slash) with the
// arguments argv, argv[0] being the invocation name, in a session of its own, with standard
// input from /dev/null, standard output and error on the given descriptors (-1: /dev/null),
// the extra NAME=value settings, and every other descriptor but `keep` closed. The child is
// killed when this process dies.
pid_t spawn(const std::string &file, const std::vector<std::string> &argv, int out, int err,
            const std::vector<std::string> &env = {}, int keep = -1);

class Process {
public:
    // Runs `file` as spawn does, standard output on a pseudo-terminal in raw mode (or, with
    // stdoutPty false, a pipe, block-buffered unless the program flushes), standard error on a
    // pipe.
    Process(const std::string &file, const std::vector<std::string> &argv,
            const std::vector<std::string> &env, bool stdoutPty);
    // Kills the process group: the process and whatever it started beside it.
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return pid_; }
    // False once the process has ended (exit() then says how); reads what it wrote first.
    bool alive();
    const Exit &exit() const { return exit_; }
    // Everything read from standard output and error so far, after reading what is there
    // (never blocking).
    const std::string &out();
    const std::string &err();
    // Waits up to `ms` milliseconds for more on standard output.
    void awaitOutput(int ms);
    void signal(int sig);

private:
    void pump();

    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    Exit exit_;
};

// The numbered entries of a /proc folder: processes, a process's threads (task/) or its
// descriptors (fd/).
std::vector<int> numberedEntries(const std::string &dir);

// The time on a CPU, in ms at nanosecond resolution, of all the threads the process `pid` has
// now: the sum of the first fields of /proc/PID/task/TID/schedstat (a clock tick of
// /proc/PID/stat is 10 ms). -1 where none can be read.
double threadsCpuMs(pid_t pid);

// The process below `ancestor` (a launcher such as apitrace, or a tool that starts the program
// in a session of its own) that runs `executable`; -1 when there is none (a launcher that
// becomes the program, as Wine does, runs itself).
pid_t descendantRunning(pid_t ancestor, const std::string &executable);

} // namespace demo

#endif
