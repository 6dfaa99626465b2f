/*
 * Turns the lines of programs.txt into a table of Program entries and answers look-ups by name,
 * twin and experiment. Lines are taken in order, each field going to the latest [name], and the
 * first one that is refused throws a Refusal, which readPrograms turns into a message. programs()
 * reads the table once and ends the process with status 2 on a problem, so its callers see a table
 * that passed the checks, where readPrograms may return a partial one. The twin list is copied
 * from that table, and the entries handed out live in these static tables.
 */
#include "programs.h"

#include "actions.h"
#include "app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace demo {

namespace {

// A line the reader cannot take: readPrograms says which and why.
struct Refusal {
    // Counted from 1 with blank and comment lines included, so that it matches what an editor
    // shows.
    int line;
    std::string why;
};

// Throwing leaves readTable from any depth, so the readers below pass no failure back; noreturn is
// what lets valueOf end without a return.
[[noreturn]] void bad(int line, const std::string &why) { throw Refusal{line, why}; }

// The words of an enum's values in programs.txt.
template <typename E> struct Word {
    E value;
    const char *word;
};
const Word<Shape> kShapes[] = {{Shape::Centred, "centred"},
                               {Shape::CentredWhenWider, "centred when wider"},
                               {Shape::LowerLeft, "lower-left"},
                               {Shape::Stretched, "stretched"},
                               {Shape::OwnTests, "own tests"}};
const Word<Prints> kPrints[] = {{Prints::Hits, "hits"}, {Prints::BoardHits, "board hits"}, {Prints::LineWidths, "line widths"}};
const Word<Frames> kFrames[] = {{Frames::Steps, "steps"}, {Frames::Drawn, "drawn"}, {Frames::Passes, "passes"}, {Frames::Alone, "alone"}};

template <typename E, size_t N> std::string wordOf(E value, const Word<E> (&words)[N])
{
    for (const Word<E> &w : words)
        if (w.value == value)
            return w.word;
    // Prints::Nothing has no word, as it has no line in the table, and comes out empty.
    return "";
}

// The value that `text` names, the `what` of line `line`; any other word is refused, with the
// words there are.
template <typename E, size_t N> E valueOf(int line, const std::string &what, const std::string &text, const Word<E> (&words)[N])
{
    // Gathers the words passed over for the refusal: with kPrints it grows to "hits, board hits or
    // line widths".
    std::string known;
    for (size_t i = 0; i < N; i++) {
        if (text == words[i].word)
            return words[i].value;
        known += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i].word);
    }
    bad(line, what + " is " + known + ", not '" + text + "'");
}

// animation ANIM MS ENDS KIND ... | CAPTION
Animation readAnimation(int line, const std::string &value)
{
    Animation a;
    // The first bar ends the fields, so a caption may hold " | " itself but the actions may not.
    size_t bar = value.find(" | ");
    std::istringstream in(value.substr(0, bar));
    std::string kind;
    if (bar == std::string::npos || !(in >> a.name >> a.ms >> a.ends >> kind) || a.ms <= 0)
        bad(line, "an animation is: animation ANIM MS ENDS KIND ... | CAPTION");
    a.kind = valueOf(line, "the kind of an animation's frames", kind, kFrames);
    if (a.kind == Frames::Drawn && !(in >> a.count && a.count > 0))
        bad(line, "drawn frames are: drawn N [frames A-B] ACTIONS");
    std::string range;
    // Peeking takes nothing from the stream, so where no range follows the actions are still whole
    // for the getline below. With "drawn 12 frames 3-8 ACTIONS", count is 12, first 3 and last 8.
    if (a.kind == Frames::Drawn && in >> std::ws && in.peek() == 'f') {   // frames A-B: the ones kept
        char dash = 0;
        if (!(in >> range && range == "frames" && in >> a.first >> dash >> a.last) || dash != '-' || a.first < 1 ||
            a.last < a.first || a.last > a.count)
            bad(line, "the frames kept are: frames A-B, from 1 to N");
    }
    // With nothing left this read fails and actions stays empty, which the next check counts on.
    std::getline(in >> std::ws, a.actions);
    bool ofPasses = a.kind == Frames::Passes || a.kind == Frames::Alone;
    // Refuses both mismatches at once: passes or alone with actions, steps or drawn without.
    if (ofPasses != a.actions.empty())
        bad(line, ofPasses ? kind + " take no actions" : "these frames need actions");
    a.caption = value.substr(bar + 3);
    return a;
}

// edge X Y SMOOTH PLAIN | CAPTION
Edge readEdge(int line, const std::string &value)
{
    Edge e;
    size_t bar = value.find(" | ");
    std::istringstream in(value.substr(0, bar));
    std::string rest;
    // The last read has to fail: a fifth word before the bar refuses the line.
    if (bar == std::string::npos || !(in >> e.x >> e.y >> e.smooth >> e.plain) || in >> rest)
        bad(line, "an edge is: edge X Y SMOOTH PLAIN | CAPTION");
    e.caption = value.substr(bar + 3);
    return e;
}

// Fills table.back() line by line. What a line shows by itself is checked at once, but missing
// lines only after the last one, since most fields may come in any order. The table belongs to the
// caller, so what was read before a refusal stays in it.
void readTable(std::istream &in, std::vector<Program> &table)
{
    std::string line;
    Size window;   // the window's size after the pictures read so far, from the start size on
    std::vector<int> begins;   // the line of each program's [name]
    std::vector<bool> shaped;  // whether it has a shape line
    for (int n = 1; std::getline(in, line); n++) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                bad(n, "a program begins with [name]");
            table.push_back(Program{});
            table.back().name = line.substr(1, line.size() - 2);
            begins.push_back(n);
            shaped.push_back(false);
            window = Size{};
            continue;
        }
        if (table.empty())
            bad(n, "a field before the first [name]");
        Program &p = table.back();
        size_t space = line.find(' ');
        // A line without a space, such as stateless, is all field and leaves value empty.
        std::string field = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        // Fields kept just as written, stored through a pointer to member, so another plain text
        // field needs only a row here. A repeated line replaces the earlier value.
        static const std::pair<const char *, std::string Program::*> text[] = {
            {"folder", &Program::folder}, {"title", &Program::title},   {"shows", &Program::shows},
            {"keys", &Program::keys},     {"thumbnail", &Program::thumbnail}, {"twin", &Program::twin}};
        bool known = false;
        for (const auto &[name, member] : text)
            if (field == name) {
                p.*member = value;
                known = true;
            }
        if (known)
            continue;
        if (field == "shape") {
            // Centred is also the default, so the value cannot tell a missing shape line from one
            // that says centred; shaped records the difference.
            p.shape = valueOf(n, "a shape", value, kShapes);
            shaped.back() = true;
        } else if (field == "prints") {
            p.prints = valueOf(n, "what a program prints", value, kPrints);
        } else if (field == "window") {
            std::istringstream in(value);
            std::string rest;
            if (!(in >> p.width >> p.height) || in >> rest || p.width < 1 || p.height < 1)
                bad(n, "a window line is: window WIDTH HEIGHT");
            // The first picture starts from this size.
            window = Size{p.width, p.height};
        } else if (field == "magnify") {
            std::istringstream in(value);
            std::string rest;
            if (!(in >> p.magnify) || in >> rest || p.magnify < 2 || p.magnify > 8)
                bad(n, "a magnify line is: magnify N, N from 2 to 8");
        } else if (field == "stateless") {
            p.stateless = true;
        } else if (field == "reads" && value == "back") {
            p.readsBack = true;
        } else if (field == "picture" || field == "try") {
            size_t bar = value.find(" | ");
            if (bar == std::string::npos)
                bad(n, "a " + field + " line is: " + field + (field == "try" ? " EXP" : " STATE") + " ACTIONS | CAPTION");
            std::string head = value.substr(0, bar);
            size_t sp = head.find(' ');
            std::string first = head.substr(0, sp), actions = sp == std::string::npos ? "" : head.substr(sp + 1);
            // An experiment whose point is a GL error says so first: "try EXP gl-errors ACTIONS".
            bool glErrors = field == "try" && (actions == "gl-errors" || actions.rfind("gl-errors ", 0) == 0);
            // The marker and its space are 10 characters, so "gl-errors ACTIONS" leaves "ACTIONS",
            // and the marker alone leaves no actions.
            if (glErrors)
                actions = actions.size() > 10 ? actions.substr(10) : "";
            // Here accum-buffer stands in place of the actions, so it must be the whole text; it
            // is cleared below before actionProblem is asked about the actions.
            bool accumBuffer = field == "picture" && actions == "accum-buffer";
            if (accumBuffer && !p.readsBack)
                bad(n, "accum-buffer is for a program that reads back its accumulation (a reads back line first)");
            if (accumBuffer)
                actions = "";
            // The width is 0 until a window line is taken, and the actions cannot be checked
            // without a size to start from.
            if (p.width == 0)
                bad(n, "the window line comes before the " + field + " lines");
            // Pictures follow on from one another, while an experiment starts afresh. If the
            // window line says 500 500 and a picture leaves 250 by 250, the next picture is
            // checked from 250 by 250 and a try line still from 500 by 500.
            Size from = field == "picture" ? window : Size{p.width, p.height};
            Size after;
            std::string problem = actionProblem(actions, from, &after);
            if (!problem.empty())
                bad(n, problem);
            if (field == "picture")   // the window as the next picture finds it
                window = after;
            if (field == "picture")
                p.pictures.push_back({first, actions, value.substr(bar + 3), accumBuffer});
            else
                p.experiments.push_back({first, actions, value.substr(bar + 3), glErrors});
        } else if (field == "animation") {
            p.animations.push_back(readAnimation(n, value));
        } else if (field == "edge") {
            p.edges.push_back(readEdge(n, value));
        } else {
            bad(n, "unknown field '" + field + "'");
        }
    }
    // Reached only when no line was refused. A missing line has no number of its own, so the
    // program's [name] line is reported instead.
    for (size_t i = 0; i < table.size(); i++) {
        Program &p = table[i];
        if (p.folder.empty() || p.shows.empty() || p.keys.empty() || p.width == 0 || !shaped[i])
            bad(begins[i], p.name + " needs a folder, a window line, a shows line, a keys line and a shape line");
        if (p.edges.size() > 1)
            bad(begins[i], p.name + " has more than one edge line");
        // Done last so that a thumbnail line may also follow the pictures; a program with neither
        // keeps an empty one.
        if (p.thumbnail.empty() && !p.pictures.empty())
            p.thumbnail = p.pictures.front().state;
    }
}

} // namespace

std::string word(Shape s) { return wordOf(s, kShapes); }

std::string word(Prints p) { return wordOf(p, kPrints); }

std::string word(Frames f) { return wordOf(f, kFrames); }

// Leaves *problem alone on success, so the caller passes an empty string to tell success from
// refusal. After a refusal the last entry may be half filled, and the default thumbnails are not
// set.
std::vector<Program> readPrograms(std::istream &in, std::string *problem)
{
    std::vector<Program> table;
    try {
        readTable(in, table);
    } catch (const Refusal &r) {
        *problem = "programs.txt:" + std::to_string(r.line) + ": " + r.why;
    }
    return table;
}

#ifndef DEMO_DEFAULT_SOURCE_DIR
// Used when the build defines no folder: the sources are then sought in the current one, unless
// DEMO_SOURCE_DIR is set.
#define DEMO_DEFAULT_SOURCE_DIR "."
#endif

std::string sourceDir() { return setting("DEMO_SOURCE_DIR", DEMO_DEFAULT_SOURCE_DIR); }

// A folder that cannot be opened gives an empty list, the same as one with no match. Entries are
// not checked for kind, so a subfolder whose name fits is listed too.
std::vector<std::string> filesIn(const std::string &dir, const std::string &suffix)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            // The length test comes first because the subtraction after it would wrap round for a
            // name shorter than the suffix.
            if (n != "." && n != ".." && n.size() > suffix.size() &&
                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting is what makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string experimentPath(const std::string &program, const std::string &experiment)
{
    // Program a with experiment b gives "try/a-b/a".
    return programPath("try/" + program + "-" + experiment + "/" + program);
}

const std::vector<Program> &programs()
{
    // The lambda runs on the first call only. The table is constant afterwards, so references into
    // it hold until the process ends.
    static const std::vector<Program> table = [] {
        std::string path = sourceDir() + "/programs.txt", problem;
        std::ifstream in(path);
        if (!in) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            exit(2);
        }
        std::vector<Program> read = readPrograms(in, &problem);
        if (!problem.empty()) {
            fprintf(stderr, "%s\n", problem.c_str());
            exit(2);
        }
        return read;
    }();
    return table;
}

const Program &program(const std::string &name)
{
    for (const Program &p : programs())
        if (p.name == name)
            return p;
    fprintf(stderr, "programs.txt has no program '%s'\n", name.c_str());
    exit(2);
}

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    for (const Program &p : programs())
        names.push_back(p.name);
    return names;
}

const std::vector<Program> &programsAndTwins()
{
    static const std::vector<Program> all = [] {
        // A copy, so that programs() itself stays without twins.
        std::vector<Program> list = programs();
        for (const Program &p : programs()) {
            if (p.twin.empty())
                continue;
            Program twin = p;
            twin.name = p.twin;
            // Left in place, this would make the twin its own twin.
            twin.twin.clear();
            list.push_back(twin);
        }
        return list;
    }();
    return all;
}

const Program &programOrTwin(const std::string &name)
{
    // Programs stand before twins in the list, so a name used by both finds the program.
    for (const Program &p : programsAndTwins())
        if (p.name == name)
            return p;
    fprintf(stderr, "programs.txt has no program or twin '%s'\n", name.c_str());
    exit(2);
}

std::vector<std::string> twinnedNames()
{
    std::vector<std::string> names;
    for (const Program &p : programs())
        if (!p.twin.empty())
            names.push_back(p.name);
    return names;
}

const Program *originalOf(const std::string &name)
{
    // The emptiness test keeps an empty name from matching a program that has no twin.
    for (const Program &p : programs())
        if (!p.twin.empty() && p.twin == name)
            return &p;
    return nullptr;
}

std::vector<std::string> programAndTwinNames()
{
    std::vector<std::string> names;
    for (const Program &p : programsAndTwins())
        names.push_back(p.name);
    return names;
}

} // namespace demo
