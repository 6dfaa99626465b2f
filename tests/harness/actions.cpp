#include "actions.h"

#include <functional>
#include <sstream>
#include <vector>

namespace demo {

namespace {

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) {
        size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        if (a != std::string::npos)
            parts.push_back(part.substr(a, b - a + 1));
    }
    return parts;
}

struct Parsed {
    std::vector<std::string> input;   // the actions that send something
    bool prints = false;
    bool until = false;
    int ux = 0, uy = 0;
    Rgb colour{0, 0, 0};
    std::string problem;
};

Parsed parse(const std::string &actions)
{
    Parsed p;
    for (const std::string &a : split(actions, ';')) {
        std::istringstream in(a);
        std::string verb;
        in >> verb;
        if (verb == "prints") {
            p.prints = true;
        } else if (verb == "until") {
            p.until = bool(in >> p.ux >> p.uy >> p.colour.r >> p.colour.g >> p.colour.b);
            if (!p.until)
                p.problem = "malformed action '" + a + "'";
        } else {
            p.input.push_back(a);
        }
    }
    return p;
}

// One action that sends input; false when it is not one.
bool send(App &app, const std::string &action)
{
    std::istringstream in(action);
    std::string verb;
    in >> verb;
    int a = 0, b = 0, c = 0, n = 1;
    if (verb == "click" && in >> a >> b >> c) {
        if (!(in >> n))
            n = 1;
        for (int i = 0; i < n; i++)
            app.click(a, b, c);
    } else if (verb == "press" && in >> a >> b >> c) {
        app.press(a, b, c);
    } else if (verb == "release" && in >> a >> b >> c) {
        app.release(a, b, c);
    } else if (verb == "keys" && action.size() > 5) {
        app.keys(action.substr(5));
    } else if (verb == "resize" && in >> a >> b) {
        app.resize(a, b);
    } else if (verb == "reshape" && in >> a >> b) {
        app.keepContentsOnResize();
        Size s = app.windowSize();
        if (s.width == a && s.height == b)   // a reshape needs a change of size: one pixel wider first
            app.resize(a + 1, b);
        app.resize(a, b);
    } else if (verb == "expose") {
        app.expose();
    } else {
        return false;
    }
    return true;
}

} // namespace

bool perform(App &app, const std::string &actions)
{
    Parsed p = parse(actions);
    for (const std::string &a : p.input)
        if (!send(app, a)) {
            reportProblem("malformed action '" + a + "'");
            return false;
        }
    return p.problem.empty();
}

Image act(App &app, const std::string &actions, const Image &before)
{
    Parsed p = parse(actions);
    Image img;
    if (!p.problem.empty()) {
        reportProblem(p.problem);
        img.problem = p.problem;
        return img;
    }
    if (p.until) {
        for (int attempt = 0; attempt < 5; attempt++) {
            if (!perform(app, actions))
                break;
            img = app.settled();
            if (!img.problem.empty())
                return img;
            if (p.ux < img.width && p.uy < img.height && near(img.at(p.ux, p.uy), p.colour))
                return img;
        }
        img.problem = "pixel (" + std::to_string(p.ux) + ", " + std::to_string(p.uy) + ") did not become " +
                      str(p.colour) + " after five tries of '" + actions + "'";
        reportProblem(img.problem);
        return img;
    }
    size_t printed = app.output().size();
    if (!perform(app, actions)) {
        img.problem = "malformed actions '" + actions + "'";
        return img;
    }
    if (p.prints) {
        if (!app.waitOutput([&](const std::string &o) { return o.size() > printed && o.back() == '\n'; })) {
            img = before;
            img.problem = "nothing printed after '" + actions + "'";
            reportProblem(img.problem);
        } else {
            img = app.settled();
        }
        return img;
    }
    return app.waitChange(before);
}

} // namespace demo
