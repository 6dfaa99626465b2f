/*
 * Drives a demo program through a fixed script of states and collects one picture per state, with
 * the text printed on the way there. A step table maps each program name to its script, and shoot
 * plays that script on a single running App, so each step starts from where the previous one left
 * the program. Order within a script therefore matters, and a step inserted in the middle changes
 * the states after it. The program list is read separately from a text file, so a program named
 * there also needs a script here before it can be captured.
 */
#include "gallery.h"

#include <fstream>
#include <functional>

namespace demo {

// Reads one program per line, skipping empty lines and those starting with '#'. A file that cannot
// be opened gives an empty list.
std::vector<ProgramInfo> programList()
{
    std::vector<ProgramInfo> out;
    std::ifstream in(DEMO_SOURCE_DIR "/programs.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A line needs two bars. For "x|yy|z", a is 1 and b is 4, so the middle field has length 4
        // - 1 - 1 = 2. Further bars stay in the last field, and blanks around a bar are kept.
        size_t a = line.find('|'), b = line.find('|', a + 1);
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

namespace {

// One state: what brings the program there from the previous state, and what it shows.
struct Step {
    std::string state, caption;
    std::function<void(App &)> act;   // null for the start picture
    bool changes = true;              // the act changes the picture (not just prints)
};

// The script for one program, or an empty vector for a name it does not know, which shoot reports
// as a problem. The actions are cumulative: each is sent to the program as the step before left
// it.
std::vector<Step> stepsFor(const std::string &p)
{
    // The helpers return closures that run after this function has returned, so they copy their
    // arguments instead of referring to them.
    auto keys = [](std::string k) { return [k](App &a) { for (char c : k) a.key(c); }; };
    auto clicks = [](int button, int n, int x, int y) {
        return [=](App &a) { for (int i = 0; i < n; i++) a.click(button, x, y); };
    };
    auto expose = [](App &a) { a.expose(); };
    const Step start{"start", "at start", nullptr};
    if (p == "overlap_pick")
        return {{"start", "at start; a left press at the centre prints", clicks(1, 1, 100, 100), false}};
    if (p == "board_pick")
        return {start,
                {"centre", "after a press in the centre square: it turns grey", clicks(1, 1, 50, 50)},
                {"corner", "then a press where four squares meet: all four step", clicks(1, 1, 33, 67)}};
    if (p == "jitter_persp" || p == "jitter_ortho")
        return {start, {"wide", "in a 500 x 250 window: undistorted and centred",
                        [](App &a) { a.resize(500, 250); }}};
    // The last step sends 'a' again before 'r': the second 'a' brings smoothing back after the
    // plain state, and 'r' then turns the lines.
    if (p == "smooth_lines")
        return {start, {"plain", "after a: plain lines, no blending", keys("a")},
                {"turned", "after a and r: smoothed again, turned by 20 degrees", keys("ar")}};
    if (p == "masked_blend")
        return {start, {"end", "after a, when the animation has ended: the cube in front", keys("a")},
                {"reset", "then r: both back at the start", keys("r")}};
    if (p == "smooth_cube")
        return {{"start", "at start: smoothed, added without a depth test", nullptr},
                {"tested", "after t: depth-tested, only the near faces", keys("t")}};
    if (p == "blend_order")
        return {{"start", "at start: yellow first, cyan on top", nullptr},
                {"swapped", "after t: cyan first, yellow on top", keys("t")}};
    if (p == "material_mouse")
        return {{"start", "at start: the diffuse colour this GL keeps, (0.5, 0.5, 0.5)", nullptr},
                {"left", "after a left press: (0.6, 0.5, 0.5)", clicks(1, 1, 250, 250)},
                {"middle", "then two middle presses: (0.6, 0.7, 0.5)", clicks(2, 2, 250, 250)},
                {"right", "then three right presses: (0.6, 0.7, 0.8)", clicks(3, 3, 250, 250)}};
    // Each press turns the light 30 degrees about x. Three presses make 90 and move it from (0, 0,
    // 1.5) to (0, -1.5, 0), below the torus; three more make 180 and put it at (0, 0, -1.5),
    // behind.
    if (p == "orbit_light")
        return {start, {"below", "after three presses: the light below the torus", clicks(1, 3, 250, 250)},
                {"behind", "after six: behind the torus, seen through the hole", clicks(1, 3, 250, 250)}};
    if (p == "list_row")   // drawn once or twice at start, by timing: begin from a reshape
        return {{"first", "after a reshape (one pixel narrower): the first picture",
                 [](App &a) { a.keepContentsOnResize(); a.resize(649, 50); }},
                {"exposed", "after an expose: the row 15 units on", expose},
                {"exposed-twice", "after a second expose: out of view", expose}};
    if (p == "shaded_triangle")
        return {start};
    return {};
}

} // namespace

// The problem pointer must not be null. It is written on failure and otherwise left as it was, so
// the caller passes an empty string and tests it afterwards. Without a script or a first picture
// the result is empty, but a bad exit status still returns the shots taken.
std::vector<Shot> shoot(const std::string &program, std::string *problem)
{
    std::vector<Shot> shots;
    std::vector<Step> steps = stepsFor(program);
    if (steps.empty()) {
        *problem = "no gallery states for " + program;
        return shots;
    }
    App app(program);
    if (!app.ready()) {
        *problem = program + " showed no picture: " + app.errors();
        return shots;
    }
    Image last = app.settled();
    size_t printed = 0;   // the first state's report includes what was printed at start-up
    for (const Step &s : steps) {
        // A step without an action reuses the settled start picture.
        Image img = last;
        if (s.act) {
            s.act(app);
            if (s.changes)
                img = app.waitChange(last);
            else   // a pick that only prints: let its report arrive
                app.waitOutput([&](const std::string &o) { return o.size() > printed && o.back() == '\n'; });
        }
        // Output accumulates over the whole run, so each report is the slice added since the
        // previous step. If 40 bytes were there after one step and 65 after the next, the second
        // report is bytes 40 to 64.
        std::string out = app.output();
        shots.push_back({program + "-" + s.state + ".png", s.caption, img, out.substr(printed)});
        printed = out.size();
        last = img;
    }
    app.escape();
    if (app.waitExit() != 0)
        *problem = program + " did not end with status 0 on Esc";
    return shots;
}

} // namespace demo
