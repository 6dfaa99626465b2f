// Time for the driver's waits, and where a wait that ran out is told.
// Offers a monotonic clock, deadlines and short pauses for the waits that poll (every few
// milliseconds; none sleeps blindly), and the time-out reporter: whatever could not be awaited
// or sent is told through reportProblem. The default reporter writes the message to standard
// error; the test suites' main (main.cpp) makes it a failed assertion of the running test, and
// each tool sets its own. Assumes nothing else of the harness.
#ifndef DEMO_WAITS_H
#define DEMO_WAITS_H

#include <functional>
#include <string>

namespace demo {

// The load the waits are sized for: three runnable tasks for every CPU. A wait polls for what a
// program does, and a program on a machine loaded beyond that gets less than a third of a CPU.
constexpr double kSizedForLoad = 3;
// How many times slower than at that load the machine runs now: its load average of the last
// minute per CPU over kSizedForLoad, and 1 where it is not loaded beyond it.
double slowness();
// "load average 170 on 15 CPUs"
std::string loadText();
// Seconds on the waits' clock: monotonic, and running slower in proportion to slowness() while
// the machine is loaded beyond kSizedForLoad, so that a wait of 10 s waits 30 s at three times
// that load (every wait of the driver counts on this clock, so waits within waits stretch once).
double now();
// The time on that clock `seconds` from now.
double deadline(double seconds);
// What is left until `end` for a wait that follows another, but at least a second.
double leftUntil(double end);
void pause(int ms);
// "2.5 s"
std::string secondsText(double seconds);

// Where a wait that ran out, or input that could not be given, is reported.
void setTimeoutReporter(std::function<void(const std::string &)> report);
void reportProblem(const std::string &message);

} // namespace demo

#endif
