#include "waits.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace demo {

namespace {

std::function<void(const std::string &)> &reporter()
{
    static std::function<void(const std::string &)> r = [](const std::string &m) {
        fprintf(stderr, "driver: %s\n", m.c_str());
    };
    return r;
}

} // namespace

// (clock_gettime and nanosleep: <chrono> and <thread> would double the compile time of the
// driver, which ./demos run waits for.)
double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

double deadline(double seconds) { return now() + seconds; }

double leftUntil(double end) { return std::max(1.0, end - now()); }

void pause(int ms)
{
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
