// The table of programs in programs.txt, as the suites and tools that cover every program read
// it: names, folders, titles, what each shows and prints, and its gallery pictures.
// Offers the table read once, each field in a type of its own (a word of a few kinds an enum);
// a line the reader cannot take is refused with its line number, before any test runs.
#ifndef DEMO_PROGRAMS_H
#define DEMO_PROGRAMS_H

#include "text.h"   // readFile, folded and shellWord, for the files that took them from here

#include <istream>
#include <string>
#include <vector>

namespace demo {

// How the start picture sits in a wider or taller window ("shape WORDS"): centred, centred
// when wider (a taller window crops its sides), in the lower-left corner, stretched over the
// window, or checked by the program's own tests.
enum class Shape { Centred, CentredWhenWider, LowerLeft, Stretched, OwnTests };
// What the program writes to standard output ("prints WORDS"): nothing (no prints line), the
// overlapping rectangles' hit reports ("hits"), the board's ("board hits"), or the GL's line
// widths ("line widths").
enum class Prints { Nothing, Hits, BoardHits, LineWidths };
// The frames of an animation (programs.txt explains each): steps, drawn, passes or alone.
enum class Frames { Steps, Drawn, Passes, Alone };

// The words programs.txt gives each by.
std::string word(Shape s);
std::string word(Prints p);
std::string word(Frames f);

struct Picture {
    std::string state;    // the file is NAME-STATE.png
    std::string actions;  // what leads there from the previous picture; empty for the start
    std::string caption;
    // The start picture of a program that accumulates, as the GL's own accumulation buffer
    // returns it, where every other picture keeps the sums in memory (programs.txt:
    // "picture STATE accum-buffer | CAPTION"); the pictures after it go on from the one before.
    bool accumBuffer = false;
};

// An animated picture NAME-ANIM.webp (see programs.txt for the kinds of frames).
struct Animation {
    std::string name;     // ANIM
    int ms = 0;           // how long each frame is shown
    std::string ends;     // the picture state that its last frame shows
    Frames kind = Frames::Steps;
    int count = 0;        // drawn: how many frames
    int first = 0, last = 0;   // drawn: the frames kept, from 1 (0: all of them)
    std::string actions;  // steps: the actions, one frame after each; drawn: what starts them
    std::string caption;
};

// A magnified edge, NAME-edge.png: the same pixels of two pictures side by side.
struct Edge {
    int x = 0, y = 0;     // the top-left pixel of the crop, in window pixels
    std::string smooth, plain;   // picture states, or "pass1" for the first accumulation pass
    std::string caption;
};

// An experiment: the program built with experiments/NAME/EXP.patch, captured once.
struct Experiment {
    std::string name;     // EXP; the picture is NAME-try-EXP.png
    std::string actions;  // what leads there from the variant's start picture
    std::string caption;
    // Its point is a GL error (programs.txt: "try EXP gl-errors ACTIONS"): the gallery captures
    // it with Mesa's error messages off, where every other run must write none.
    bool glErrors = false;
};

struct Program {
    std::string name, folder;
    std::string title;    // the window title; empty where it is the invocation name
    int width = 0, height = 0;   // the window's size at the start
    int magnify = 1;      // a small window: its gallery pictures also this many times as large
    std::string shows, keys;
    Prints prints = Prints::Nothing;
    bool stateless = false;
    bool readsBack = false;   // its drawing reads its own picture back
    Shape shape = Shape::Centred;
    std::string thumbnail;
    std::string twin;     // its core-profile twin (core/TWIN.cpp); empty where it has none
    std::vector<Picture> pictures;
    std::vector<Animation> animations;
    std::vector<Edge> edges;   // at most one
    std::vector<Experiment> experiments;
};

// Every program in table order. A table that cannot be read or has a malformed line ends the
// process with a message naming the line.
const std::vector<Program> &programs();

// The programs of a table in the form of programs.txt; where a line cannot be taken, *problem
// is set to "programs.txt:LINE: WHY" (a program that lacks a line: the line of its [name]) and
// what was read before it is returned.
std::vector<Program> readPrograms(std::istream &table, std::string *problem);

// The named program's entry; an unknown name ends the process with a message.
const Program &program(const std::string &name);

// The names, in table order, for parameterised suites.
std::vector<std::string> programNames();

// Every program, then every core-profile twin under its own name with its original's block (its
// title, window, keys, shape, prints and pictures; no twin of its own): what the suites that
// cover every program also cover the twins with. programOrTwin(NAME) is one of them.
const std::vector<Program> &programsAndTwins();
const Program &programOrTwin(const std::string &name);
std::vector<std::string> programAndTwinNames();
// The names of the programs that have a twin, in table order.
std::vector<std::string> twinnedNames();
// The program whose core-profile twin is NAME; null where NAME is no program's twin.
const Program *originalOf(const std::string &name);

// Where the project's sources are (programs.txt, the sources, docs/).
std::string sourceDir();

// The names of the files in `dir` that end in `suffix` (and are longer), sorted; every name
// but . and .. for an empty suffix.
std::vector<std::string> filesIn(const std::string &dir, const std::string &suffix);

// The built variant of a program with one experiment's patch applied.
std::string experimentPath(const std::string &program, const std::string &experiment);

} // namespace demo

#endif
