// What the lesson tests of the shading programs (shaded_triangle, list_row, material_mouse,
// orbit_light) share: numbers read from a call of an apitrace dump, and a gallery picture
// reached with the actions programs.txt gives it.
#ifndef DEMO_LESSON_SHADING_H
#define DEMO_LESSON_SHADING_H

#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using demo::App;
using demo::Call;
using demo::Image;
using demo::Rgb;
using demo::fixed;
using demo::num;

// The numbers of an array argument as apitrace writes it, `name = {1, 1, 1, 0}`; empty where
// the call has none.
inline std::vector<double> arrayArg(const Call &c, const std::string &name)
{
    std::vector<double> v;
    size_t at = c.text.find(name + " = {");
    if (at == std::string::npos)
        return v;
    const char *p = c.text.c_str() + at + name.size() + 4;
    for (char *end; *p && *p != '}'; p = end + (*end == ',' ? 1 : 0)) {
        v.push_back(strtod(p, &end));
        if (end == p)
            break;
    }
    return v;
}

// Numbers as the lessons list them: "a, b, c", each to thousandths at most.
inline std::string listed(const std::vector<double> &v, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count && i < v.size(); i++)
        s += (i ? ", " : "") + num(v[i], 3);
    return s;
}

// The picture that a gallery line of programs.txt leads to from `before`.
inline Image galleryState(App &app, const std::string &name, const std::string &state, const Image &before)
{
    for (const demo::Picture &p : demo::program(name).pictures)
        if (p.state == state)
            return demo::act(app, p.actions, before);
    ADD_FAILURE() << name << " has no gallery picture " << state;
    return Image{};
}

inline bool red(Rgb p) { return p.r > 200 && p.g < 20 && p.b < 20; }

} // namespace

#endif
