// Whether a program is idle, seen from outside through /proc: it has handled everything sent to
// it and waits for more, with nothing left to draw.
// Offers activity(pid), one look; App::idle repeats it until the program waits. Assumes Linux
// 5.6 or later (pidfd_getfd) and permission to look into this process's own children, and the
// two event loops the programs run in: GLUT's on X, and a Windows program's under Wine.
#ifndef DEMO_IDLE_H
#define DEMO_IDLE_H

#include <sys/types.h>

namespace demo {

// The state of a program as one look shows it. Unknown: this process may not look (no /proc,
// no pidfd_getfd, or no permission); errno then says why.
enum class Activity { Busy, Waiting, Unknown };

// A program waits for input with nothing left to do when its main thread is blocked where its
// event loop sleeps, nothing has arrived where it waits, and it has not run in between:
// - GLUT on X sleeps in select() on its X connection, and only when it has no idle callback, no
//   redisplay pending and no event queued;
// - a Windows program under Wine sleeps reading a pipe of its own that the Wine server writes to
//   when a message or X input comes for it (its X connections must be empty too).
// Its other threads (a GL's workers, a presentation thread that shows a frame after the main
// thread has gone on) must all be parked, waiting on a futex for work. A process that has
// ended is Busy (whether it is alive is the caller's to know).
Activity activity(pid_t pid);

} // namespace demo

#endif
