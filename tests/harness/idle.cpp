#include "idle.h"
#include "process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace demo {

namespace {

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

} // namespace

Activity activity(pid_t pid)
{
    if (access(("/proc/" + std::to_string(pid) + "/syscall").c_str(), R_OK) != 0)
        return errno == ENOENT ? Activity::Busy : Activity::Unknown;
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

} // namespace demo
