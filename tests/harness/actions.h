// Input written as text, the way programs.txt's picture lines and the suites' tables give it:
// actions separated by ";", each one of
//   click BUTTON X Y [N]   press BUTTON X Y   release BUTTON X Y   keys TEXT
//   resize W H   reshape W H   expose   prints   until X Y R G B
// (programs.txt explains each).
#ifndef DEMO_ACTIONS_H
#define DEMO_ACTIONS_H

#include "driver.h"

#include <string>

namespace demo {

// Sends the input at once and waits for nothing. A malformed action is reported and ends the
// list there; false then.
bool perform(App &app, const std::string &actions);

// Sends the input and waits for what follows it: the picture that the pixel of "until" shows
// (the input repeated up to five times for it), the report that "prints" announces (the picture
// then stays `before`), or else a picture different from `before`. Returns that picture; its
// problem says what did not come.
Image act(App &app, const std::string &actions, const Image &before);

} // namespace demo

#endif
