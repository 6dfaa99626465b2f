// demo_shot [--here | --where-shown] [--executable FILE] NAME OUT.png [ACTION...]: runs a program of programs.txt,
// performs the actions in turn (none given: those of its first picture line, so that the
// picture saved is the one the README's table and the gallery show), saves the settled picture after them to OUT.png and passes on
// what the program printed, then says where the picture is (quoted as a shell reads it pasted,
// where the path needs it).
//
// The actions are the words of programs.txt's picture lines, given as separate arguments: a new
// action begins at each action word (click BUTTON X Y [N], press BUTTON X Y, release BUTTON X Y,
// keys TEXT, resize W H, reshape W H, expose, prints, until X Y R G B); the argument after keys
// is its text. After each one it waits for what it does: a changed picture, or for a program
// whose picture depends on its window size alone a printed report (or nothing, where it prints
// none). An action after which the picture stays as it was for 3 s is said to leave it so (the
// finding of a release, or of a click beside everything), and the next one follows.
// "prints" after an action says that it only prints; "until X Y R G B" repeats the action before
// it (up to five times) until pixel (X, Y) has that colour. A bad action is a one-line error.
//
// Without --here the program runs on a private virtual display and is ended with Esc after the
// picture. With --here it runs on $DISPLAY and is left open there after the picture, its output
// passed on as it comes, until it ends (Esc in its window); its exit status is then demo_shot's.
// --where-shown (./demos run and try) decides between the two: --here where DISPLAY is set, else
// the private display; it says which on standard error.
//
// --executable runs FILE (a variant of the program built elsewhere) under the program's name.
// demo_shot --check NAME ACTION... only checks the actions for that program's window: status 2
// and the one-line error, or 0. A program that ends before the actions are done is said to have
// ended, with its status and what it printed (status 1).
#include "actions.h"
#include "app.h"
#include "capabilities.h"
#include "programs.h"
#include "text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// How long an action may take to show its effect before it counts as having none.
constexpr double kEffectSeconds = 3;

int usage()
{
    fprintf(stderr, "usage: demo_shot [--here | --where-shown] [--executable FILE] NAME OUT.png [ACTION...]\n"
                    "       demo_shot --check NAME ACTION...\n");
    return 2;
}

// The actions grouped for act: each action that sends input with the "prints" or "until" after it.
std::vector<std::string> steps(const std::string &actions)
{
    std::vector<std::string> out;
    for (const std::string &a : demo::splitActions(actions)) {
        bool modifier = a == "prints" || a.rfind("until ", 0) == 0;
        if (modifier && !out.empty())
            out.back() += "; " + a;
        else
            out.push_back(a);
    }
    return out;
}

// Says what a wait did not see, on standard error.
void report(const std::string &m) { fprintf(stderr, "demo_shot: %s\n", m.c_str()); }

// Performs one step and returns the picture after it.
demo::Image perform(demo::App &app, const demo::Program &p, const std::string &step, const demo::Image &before)
{
    bool plain = step.find(';') == std::string::npos;
    if (plain && p.stateless && !demo::redrawsOnly(step)) {   // the picture cannot change
        if (p.prints == demo::Prints::Nothing) {
            demo::perform(app, step);
            return before;
        }
        std::string held;
        demo::setTimeoutReporter([&](const std::string &m) { held += "demo_shot: " + m + "\n"; });
        demo::Image img = demo::act(app, step + "; prints", before, kEffectSeconds);
        demo::setTimeoutReporter(report);
        if (!img.problem.empty() && app.alive())   // the picture cannot change, and nothing was printed
            fprintf(stderr, "demo_shot: after '%s' the program printed nothing and the picture is as it was (watched for %g s)\n",
                    step.c_str(), kEffectSeconds);
        else
            fputs(held.c_str(), stderr);
        return img;
    }
    // What the wait reports is held back: a picture that stays as it was is the action's finding
    // (a release, a click beside everything), said as such; anything else is passed on.
    std::string held;
    demo::setTimeoutReporter([&](const std::string &m) { held += "demo_shot: " + m + "\n"; });
    demo::Image img = demo::act(app, step, before, kEffectSeconds);
    demo::setTimeoutReporter(report);
    if (img.problem.empty() || !app.alive()) {
        fputs(held.c_str(), stderr);
        return img;
    }
    img = app.settled();
    if (plain && img.problem.empty() && img.diff(before, 0) == 0)
        fprintf(stderr, "demo_shot: after '%s' the picture is as it was (watched for %g s)\n", step.c_str(),
                kEffectSeconds);
    else
        fputs(held.c_str(), stderr);
    return img;
}

// The actions' problem for the program's window on standard error; false when there is one.
bool wellFormed(const std::string &actions, const demo::Program &p)
{
    std::string problem = demo::actionProblem(actions, demo::Size{p.width, p.height});
    if (!problem.empty())
        fprintf(stderr, "demo_shot: %s\n", problem.c_str());
    return problem.empty();
}

// Without actions given, the picture saved is the table's first picture: the actions that
// programs.txt's first picture line gives (list_row's first picture comes after a reshape, as a
// window just mapped may be drawn twice, and each drawing moves its row on).
std::string firstPictureActions(const demo::Program &p)
{
    return p.pictures.empty() || p.pictures.front().accumBuffer ? "" : p.pictures.front().actions;
}

// The path as a shell takes it when pasted: as it is where it holds only letters, digits and
// /._+,:=@%-, else quoted.
std::string pasteable(const std::string &path)
{
    for (char c : path)
        if (!isalnum((unsigned char)c) && !strchr("/._+,:=@%-", c))
            return demo::shellWord(path);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && !strcmp(argv[1], "--check"))
        return wellFormed(demo::actionsFromWords(std::vector<std::string>(argv + 3, argv + argc)),
                          demo::program(argv[2])) ? 0 : 2;
    bool here = false, whereShown = false;
    std::string executable;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
        if (!strcmp(argv[i], "--here"))
            here = true;
        else if (!strcmp(argv[i], "--where-shown"))
            whereShown = true;
        else if (!strcmp(argv[i], "--executable") && i + 1 < argc)
            executable = argv[++i];
        else
            return usage();
    }
    if (argc - i < 2)
        return usage();
    std::string name = argv[i], out = argv[i + 1];
    std::string actions = demo::actionsFromWords(std::vector<std::string>(argv + i + 2, argv + argc));
    const demo::Program &program = demo::program(name);
    if (actions.empty())
        actions = firstPictureActions(program);
    if (!wellFormed(actions, program))
        return 2;
    demo::setTimeoutReporter(report);
    if (whereShown) {   // the user's display where there is one, else a private one
        const char *display = getenv("DISPLAY");
        here = here || (display && *display);
        // The window's title: a variant's is its program's, a twin's its own name.
        std::string shown = executable.empty() ? name : executable.substr(executable.rfind('/') + 1);
        if (here)
            fprintf(stderr, "demo_shot: showing %s on %s\n", shown.c_str(), display);
        else
            fprintf(stderr, "demo_shot: no display; showing %s on a private virtual display\n", shown.c_str());
    }
    if (here) {
        const char *display = getenv("DISPLAY");
        if (!display || !*display) {
            fprintf(stderr, "demo_shot: --here needs DISPLAY\n");
            return 2;
        }
        demo::useDisplay(display);
    }

    demo::Options opts = demo::launch(name);
    opts.executable = executable;
    demo::App app(name, opts);
    if (!app.ready()) {
        fprintf(stderr, "demo_shot: %s showed no picture\n%s", name.c_str(), app.errors().c_str());
        return 1;
    }
    demo::Image img = app.settled();
    for (const std::string &step : steps(actions)) {
        img = perform(app, program, step, img);
        if (!app.alive()) {
            demo::Exit e = app.waitExit();
            fputs(app.output().c_str(), stdout);
            fputs(app.errors().c_str(), stderr);
            fflush(stdout);
            std::string shown;   // Esc and other control keys as ^[ and the like
            for (char c : step)
                shown += (unsigned char)c < 32 ? std::string("^") + (char)(c + 64) : std::string(1, c);
            fprintf(stderr, "demo_shot: %s ended during '%s' (%s), so there is no picture after the actions\n",
                    name.c_str(), shown.c_str(), e.describe().c_str());
            return 1;
        }
    }
    if (!img.save(out)) {
        fprintf(stderr, "demo_shot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::string printed = app.output();
    fputs(printed.c_str(), stdout);
    fputs(app.errors().c_str(), stderr);
    char full[PATH_MAX];
    printf("picture saved to %s\n", pasteable(realpath(out.c_str(), full) ? full : out).c_str());
    fflush(stdout);

    if (here) {   // the window is the user's now; pass on what it prints until it ends
        printf("%s stays open on %s: press Esc in its window to end it\n", name.c_str(), getenv("DISPLAY"));
        fflush(stdout);
        size_t shown = printed.size(), errShown = app.errors().size();
        while (app.alive()) {
            app.waitOutput([&](const std::string &o) { return o.size() > shown; }, 1);
            std::string o = app.output(), e = app.errors();
            fputs(o.substr(shown).c_str(), stdout);
            fputs(e.substr(errShown).c_str(), stderr);
            fflush(stdout);
            shown = o.size(), errShown = e.size();
        }
        demo::Exit e = app.waitExit();
        fputs(app.output().substr(shown).c_str(), stdout);
        fputs(app.errors().substr(errShown).c_str(), stderr);
        if (!(e == demo::exitedWith(0)))
            fprintf(stderr, "demo_shot: %s %s\n", name.c_str(), e.describe().c_str());
        return e == demo::exitedWith(0) ? 0 : 1;
    }
    size_t errShown = app.errors().size();
    app.escape();
    demo::Exit e = app.waitExit();
    fputs(app.errors().substr(errShown).c_str(), stderr);
    if (!(e == demo::exitedWith(0))) {
        fprintf(stderr, "demo_shot: %s %s on Esc\n", name.c_str(), e.describe().c_str());
        return 1;
    }
    return 0;
}
