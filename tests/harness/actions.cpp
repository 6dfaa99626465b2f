/*
 * Turns a text of semicolon-separated actions into input for a running program and a picture of
 * the result. The text is split, then each action is checked against one table of forms and
 * against numeric bounds, and sending starts after the whole text has passed. Words that send
 * input are kept apart from "prints" and "until", which choose how the result is awaited: by new
 * output, by a pixel's colour over repeated tries, or by a change of picture. The window size is
 * carried from action to action during checking, so points are judged against the size an earlier
 * resize would leave.
 */
#include "actions.h"

#include <cctype>
#include <sstream>

namespace demo {

namespace {

// The bounds of the numbers: X's buttons (1 to 3, and 4 and 5 for the wheel), and presses of one
// click, enough for any picture and few enough to take seconds.
constexpr int kButtons = 5;
constexpr int kMostPresses = 100;

// Each action word with what follows it, and how many numbers it takes: at least `least`, at
// most `most`; -1 for keys' text. The usage, the docs and the errors list the forms from here.
struct Form {
    // `rest` is empty, not null, for a verb that stands alone, because actionForms dereferences
    // it.
    const char *verb, *rest;
    int least, most;
};
const Form kActionForms[] = {{"click", "BUTTON X Y [N]", 3, 4}, {"press", "BUTTON X Y", 3, 3},
                             {"release", "BUTTON X Y", 3, 3},   {"keys", "TEXT", -1, -1},
                             {"resize", "W H", 2, 2},           {"reshape", "W H", 2, 2},
                             {"expose", "", 0, 0},              {"prints", "", 0, 0},
                             {"until", "X Y R G B", 5, 5}};

// Returns a pointer into the static table, or null for an unknown verb.
const Form *formOf(const std::string &verb)
{
    for (const Form &f : kActionForms)
        if (verb == f.verb)
            return &f;
    return nullptr;
}

std::string verbOf(const std::string &action)
{
    std::istringstream in(action);
    std::string verb;
    in >> verb;
    return verb;
}

// The action's whole numbers after its word; false when another word is among them.
bool numbers(const std::string &action, std::vector<int> *out)
{
    std::istringstream in(action);
    std::string word;
    in >> word;
    while (in >> word) {
        size_t used = 0;
        try {
            out->push_back(std::stoi(word, &used));
        } catch (const std::exception &) {
            return false;
        }
        // stoi stops at the first character that is no digit: "5x" gives 5 with `used` 1 against a
        // length of 2, and is refused here. Words without a number, or too large for int, throw
        // instead.
        if (used != word.size())
            return false;
    }
    return true;
}

// The result of parse; when `problem` is not empty the other fields keep their defaults.
struct Parsed {
    std::vector<std::string> input;   // the actions that send something
    bool prints = false;
    bool until = false;
    int ux = 0, uy = 0;
    Rgb colour{0, 0, 0};
    std::string problem;
};

// Checks the whole text first, so the indexing of `n` below can rely on the number counts. Where
// "prints" or "until" stands among the actions makes no difference, and of several "until" actions
// the last one counts.
Parsed parse(const std::string &actions)
{
    Parsed p;
    p.problem = actionProblem(actions);
    if (!p.problem.empty())
        return p;
    for (const std::string &a : splitActions(actions)) {
        std::string verb = verbOf(a);
        std::vector<int> n;
        if (verb == "prints") {
            p.prints = true;
        } else if (verb == "until") {
            numbers(a, &n);
            p.until = true;
            p.ux = n[0], p.uy = n[1], p.colour = Rgb{n[2], n[3], n[4]};
        } else {
            p.input.push_back(a);
        }
    }
    return p;
}

// One well-formed action that sends input.
void send(App &app, const std::string &action)
{
    std::string verb = verbOf(action);
    std::vector<int> n;
    numbers(action, &n);
    if (verb == "click") {
        // The fourth number is optional: "click 1 40 50" clicks once, "click 1 40 50 3" three
        // times.
        for (int i = 0; i < (n.size() > 3 ? n[3] : 1); i++)
            app.click(n[0], n[1], n[2]);
    } else if (verb == "press") {
        app.press(n[0], n[1], n[2]);
    } else if (verb == "release") {
        app.release(n[0], n[1], n[2]);
    } else if (verb == "keys") {
        // Skips the four letters of "keys" and one space; further spaces before the text are sent
        // as part of it.
        app.keys(action.substr(5));
    } else if (verb == "resize") {
        app.resize(n[0], n[1]);
    } else if (verb == "reshape") {
        // The gravity has to be set before the resizes, so that the final shrinking exposes
        // nothing. For a 300 x 200 window, "reshape 300 200" goes to 301 x 200 and back.
        app.keepContentsOnResize();
        Size s = app.windowSize();
        if (s.width == n[0] && s.height == n[1])   // a reshape needs a change of size: one pixel wider first
            app.resize(n[0] + 1, n[1]);
        app.resize(n[0], n[1]);
    } else if (verb == "expose") {
        app.expose();
    }
}

std::string range(int least, int most) { return std::to_string(least) + " to " + std::to_string(most); }

// What is out of bounds in a well-formed action's numbers `n`, given the window's size before it
// (unknown where 0 x 0, and then its points are not checked), which a resize or reshape changes.
std::string outOfBounds(const std::string &verb, const std::vector<int> &n, Size *window)
{
    bool pointed = verb == "click" || verb == "press" || verb == "release";
    // `n` is indexed without a size check here, so the caller must have matched the count of
    // numbers to the form first.
    if (pointed && (n[0] < 1 || n[0] > kButtons))
        return "no button " + std::to_string(n[0]) + "; the buttons are " + range(1, kButtons);
    if (verb == "click" && n.size() > 3 && (n[3] < 1 || n[3] > kMostPresses))
        return "cannot press " + std::to_string(n[3]) + " times; a click is pressed " + range(1, kMostPresses) +
               " times";
    if (verb == "resize" || verb == "reshape") {
        if (n[0] < 1 || n[0] > kScreenSize.width || n[1] < 1 || n[1] > kScreenSize.height)
            return "no window can be " + std::to_string(n[0]) + " x " + std::to_string(n[1]) + "; widths are " +
                   range(1, kScreenSize.width) + ", heights " + range(1, kScreenSize.height);
        *window = Size{n[0], n[1]};
    }
    if (verb == "until")
        for (size_t i = 2; i < 5; i++)
            if (n[i] < 0 || n[i] > 255)
                return "no level " + std::to_string(n[i]) + "; a channel's levels are " + range(0, 255);
    // Verbs without a point leave here, which also keeps those with an empty `n` from being
    // indexed below.
    if (!(pointed || verb == "until") || window->width == 0)
        return "";
    // The point follows the button in the mouse actions but comes first in "until".
    int x = verb == "until" ? n[0] : n[1], y = verb == "until" ? n[1] : n[2];
    if (x < 0 || x >= window->width || y < 0 || y >= window->height)
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the window, which is " +
               std::to_string(window->width) + " x " + std::to_string(window->height) + " then: x from " +
               range(0, window->width - 1) + ", y from " + range(0, window->height - 1);
    return "";
}

} // namespace

std::vector<std::string> actionForms()
{
    std::vector<std::string> forms;
    for (const Form &f : kActionForms)
        forms.push_back(std::string(f.verb) + (*f.rest ? " " : "") + f.rest);
    return forms;
}

std::string actionFormsLine()
{
    std::string line;
    for (const std::string &form : actionForms())
        line += (line.empty() ? "" : ", ") + form;
    return line;
}

// Trims spaces around each part and drops blank ones: "expose; ; keys q" gives "expose" and "keys
// q". A semicolon always separates, so the text of "keys" cannot contain one.
std::vector<std::string> splitActions(const std::string &actions)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(actions);
    while (std::getline(in, part, ';')) {
        size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        if (a != std::string::npos)
            parts.push_back(part.substr(a, b - a + 1));
    }
    return parts;
}

// Returns the first problem found, or an empty string. `window` is a copy that follows the
// resizes: after "resize 300 200", x may run to 299 and y to 199. `after` is written only when all
// actions pass.
std::string actionProblem(const std::string &actions, Size window, Size *after)
{
    for (const std::string &a : splitActions(actions)) {
        std::string verb = verbOf(a);
        const Form *f = formOf(verb);
        if (!f)
            return "unknown action '" + a + "'; the actions are " + actionFormsLine();
        std::vector<int> n;
        // A negative `least` marks free text: the verb, a space and at least one more character.
        // The other forms need whole numbers within their count.
        bool ok = f->least < 0 ? a.size() > verb.size() + 1 && a[verb.size()] == ' '
                               : numbers(a, &n) && (int)n.size() >= f->least && (int)n.size() <= f->most;
        if (!ok)
            return "malformed action '" + a + "'; the actions are " + actionFormsLine();
        std::string problem = outOfBounds(verb, n, &window);
        if (!problem.empty())
            return "'" + a + "': " + problem;
    }
    if (after)
        *after = window;
    return "";
}

// Rebuilds the action text from separate words, putting "; " before a word that starts a new
// action: click, 1, 20, 30, expose becomes "click 1 20 30; expose".
std::string actionsFromWords(const std::vector<std::string> &words)
{
    std::string text;
    bool keysText = false;   // the word after "keys" is its text
    for (const std::string &w : words) {
        // A word that begins as a number does ("5x" is a bad number of the action before it).
        bool number = !w.empty() && (isdigit((unsigned char)w[0]) ||
                                     (w[0] == '-' && w.size() > 1 && isdigit((unsigned char)w[1])));
        if (!text.empty())
            text += !number && !keysText ? "; " : " ";
        text += w;
        std::vector<std::string> last = splitActions(w);   // a word may end in "...; keys"
        // The `!keysText` test keeps a typed text of "keys" from being taken for the verb: keys,
        // keys, expose gives "keys keys; expose".
        keysText = !keysText && !last.empty() && last.back() == "keys";
    }
    return text;
}

// Expects a single action, since only the first word is looked at.
bool redrawsOnly(const std::string &action)
{
    std::string verb = verbOf(action);
    return verb == "resize" || verb == "reshape" || verb == "expose";
}

// Nothing is sent if any action in the text is bad. "prints" and "until" are checked but not
// awaited here; act does that.
bool perform(App &app, const std::string &actions)
{
    Parsed p = parse(actions);
    if (!p.problem.empty()) {
        reportProblem(p.problem);
        return false;
    }
    for (const std::string &a : p.input)
        send(app, a);
    return true;
}

Image act(App &app, const std::string &actions, const Image &before, double seconds)
{
    Parsed p = parse(actions);
    Image img;
    if (!p.problem.empty()) {
        reportProblem(p.problem);
        img.problem = p.problem;
        return img;
    }
    // Takes precedence over "prints" when both are given. Each try sends all the input again, so
    // the actions should bear repeating.
    if (p.until) {
        for (int attempt = 0; attempt < 5; attempt++) {
            perform(app, actions);
            img = app.settled(seconds);
            if (!img.problem.empty())
                return img;
            // The size tests come first, so a point beyond the picture counts as a failed try and
            // is not read.
            if (p.ux < img.width && p.uy < img.height && near(img.at(p.ux, p.uy), p.colour))
                return img;
        }
        img.problem = "pixel (" + std::to_string(p.ux) + ", " + std::to_string(p.uy) + ") did not become " +
                      str(p.colour) + " after five tries of '" + actions + "'";
        reportProblem(img.problem);
        return img;
    }
    // Measured before sending, so that output arriving during the actions counts as new.
    size_t printed = app.output().size();
    perform(app, actions);
    if (p.prints) {
        // Growth past `printed` also proves the output is not empty before back() is called; the
        // final newline shows that a line is complete.
        if (!app.waitOutput([&](const std::string &o) { return o.size() > printed && o.back() == '\n'; },
                            seconds)) {
            // On a time-out the caller gets the earlier picture with the problem attached.
            img = before;
            img.problem = "nothing printed after '" + actions + "' in " + std::to_string((int)seconds) + " s";
            reportProblem(img.problem);
        } else {
            img = app.settled(seconds);
        }
        return img;
    }
    return app.waitChange(before, seconds);
}

} // namespace demo
