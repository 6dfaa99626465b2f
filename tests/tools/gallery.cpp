#include "gallery.h"

#include "actions.h"

namespace demo {

const char *const kTableBegin = "<!-- program table: written by ./demos gallery from programs.txt -->";
const char *const kTableEnd = "<!-- end of program table -->";

std::vector<Shot> shoot(const Program &program, Options opts, std::string *problem)
{
    std::vector<Shot> shots;
    auto fail = [&](const std::string &why) { *problem += program.name + ": " + why + "\n"; };
    if (program.pictures.empty()) {
        fail("programs.txt gives it no picture lines");
        return shots;
    }
    if (opts.title.empty())
        opts.title = program.title;
    App app(program.name, opts);
    if (!app.ready()) {
        fail("showed no picture: " + app.errors());
        return shots;
    }
    Image last = app.settled();
    size_t printed = 0;   // the first picture's report includes what was printed at start-up
    for (const Picture &p : program.pictures) {
        Image img = p.actions.empty() ? last : act(app, p.actions, last);
        if (!img.problem.empty())
            fail(p.state + ": " + img.problem);
        std::string out = app.output();
        shots.push_back({program.name + "-" + p.state + ".png", p.caption, img, out.substr(printed)});
        printed = out.size();
        last = img;
    }
    app.escape();
    Exit e = app.waitExit();
    if (!(e == exitedWith(0)))
        fail("Esc: " + e.describe());
    if (!app.errors().empty())
        fail("wrote to standard error: " + app.errors());
    return shots;
}

Shot shootExperiment(const Program &program, const Experiment &experiment, Options opts, std::string *problem)
{
    Program variant = program;
    variant.pictures = {{"try-" + experiment.name, experiment.actions, experiment.caption}};
    opts.executable = experimentPath(program.name, experiment.name);
    std::vector<Shot> shots = shoot(variant, opts, problem);
    return shots.empty() ? Shot{program.name + "-try-" + experiment.name + ".png", experiment.caption, {}, {}}
                         : shots.front();
}

std::string readmeProgramTable()
{
    std::string t = std::string(kTableBegin) + "\n\n| | program | what it shows | keys and buttons |\n|---|---|---|---|\n";
    for (const Program &p : programs()) {
        t += "| [<img src=\"docs/gallery/" + p.name + "-" + p.thumbnail +
             ".png\" width=\"96\">](docs/gallery/README.md) | [`" + p.name + "`](" + p.folder + "/" +
             p.name + ".cpp) | " + p.shows + (p.title.empty() ? "" : " (window \"" + p.title + "\")") +
             " | " + p.keys + " |\n";
    }
    return t + "\n" + kTableEnd + "\n";
}

} // namespace demo
