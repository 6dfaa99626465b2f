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

// Seconds on a monotonic clock.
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
