// Input written as text, the way programs.txt's picture lines and the suites' tables give it:
// actions separated by ";", each one of
//   click BUTTON X Y [N]   press BUTTON X Y   release BUTTON X Y   keys TEXT
//   resize W H   reshape W H   expose   prints   until X Y R G B
// (programs.txt explains each).
#ifndef DEMO_ACTIONS_H
#define DEMO_ACTIONS_H

#include "app.h"

#include <string>
#include <vector>

namespace demo {

// The forms the actions take, each its word and what follows it ("click BUTTON X Y [N]"), and
// all of them in one line, separated by commas, as the usage and the errors give them.
std::vector<std::string> actionForms();
std::string actionFormsLine();

// The actions one by one, without the separators and the spaces around them.
std::vector<std::string> splitActions(const std::string &actions);

// What is wrong with the actions, in one line naming the first bad action and the forms they
// take or the bounds it breaks; empty when every action is well formed and within bounds.
// Buttons are 1 to 5, a click is pressed 1 to 100 times, window sizes are 1 to the private
// screen's (kScreenSize), levels 0 to 255; where the window's size at the start is given, each
// point must lie inside the window as it is then (after the resizes before it).
// Where `after` is given, it is set to the window's size after the actions (unchanged by those
// that do not resize it).
std::string actionProblem(const std::string &actions, Size window = Size{}, Size *after = nullptr);

// Actions given as separate words, as on a shell command line, in the text form above: a new
// action begins at each word that does not begin as a number does (an action word, or a
// misspelt one, which is then named as unknown; "5x" stays with the action before it, which is
// then named as malformed), except that the word after "keys" is always its text; a ";" inside
// a word separates actions too.
std::string actionsFromWords(const std::vector<std::string> &words);

// True for the actions that a program's picture can show whatever its state: resizes and
// exposes.
bool redrawsOnly(const std::string &action);

// Sends the input at once and waits for nothing. Malformed actions are reported and nothing is
// sent; false then.
bool perform(App &app, const std::string &actions);

// Sends the input and waits for what follows it: the picture that the pixel of "until" shows
// (the input repeated up to five times for it), the report that "prints" announces (the picture
// then stays `before`), or else a picture different from `before`, each for up to `seconds`.
// Returns that picture; its problem says what did not come.
Image act(App &app, const std::string &actions, const Image &before, double seconds = 10);

} // namespace demo

#endif
