/*
 * Keeps a clock that slows down when the machine is overloaded, so that time limits stretch with
 * the load. Each call of now() adds the wall time since the last call divided by slowness(), and
 * deadline() and leftUntil() count on that clock, not the wall's. Problems go to one replaceable
 * reporter, standard error by default.
 */
#include "waits.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace demo {

namespace {

std::function<void(const std::string &)> &reporter()
{
    static std::function<void(const std::string &)> r = [](const std::string &m) {
        fprintf(stderr, "driver: %s\n", m.c_str());
    };
    return r;
}

// (clock_gettime and nanosleep: <chrono> and <thread> would double the compile time of the
// driver, which ./demos run waits for.)
double wallNow()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

// The machine's load average over the last minute and its CPUs, read at most every 0.25 s.
struct Load {
    double average = 0;
    long cpus = 1;
};

const Load &load()
{
    static Load l;
    static double readAt = -1;
    double t = wallNow();
    // A negative readAt means nothing has been read yet.
    if (readAt >= 0 && t - readAt < 0.25)
        return l;
    readAt = t;
    if (FILE *f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &l.average) != 1)
            l.average = 0;
        fclose(f);
    }
    // sysconf gives -1 on failure, and slowness() divides by this.
    l.cpus = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    return l;
}

} // namespace

double slowness()
{
    const Load &l = load();
    return std::max(1.0, l.average / (kSizedForLoad * (double)l.cpus));
}

std::string loadText()
{
    char buf[96];
    snprintf(buf, sizeof buf, "load average %.0f on %ld CPUs", load().average, load().cpus);
    return buf;
}

double now()
{
    static double wallBefore = wallNow(), clock = 0;
    double wall = wallNow();
    // At slowness 2, 3 s of wall time add 1.5 s.
    clock += (wall - wallBefore) / slowness();
    wallBefore = wall;
    return clock;
}

double deadline(double seconds) { return now() + seconds; }

// At least 1 s, even past the deadline.
double leftUntil(double end) { return std::max(1.0, end - now()); }

void pause(int ms)
{
    // 2500 ms becomes 2 s and 500000000 ns, as tv_nsec must stay below a second.
    timespec t{ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

std::string secondsText(double s)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

void setTimeoutReporter(std::function<void(const std::string &)> report) { reporter() = std::move(report); }

void reportProblem(const std::string &message) { reporter()(message); }

} // namespace demo
