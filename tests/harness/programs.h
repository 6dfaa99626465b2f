// The table of programs in programs.txt, as the suites and tools that cover every program read
// it: names, folders, titles, what each shows and prints, and its gallery pictures.
#ifndef DEMO_PROGRAMS_H
#define DEMO_PROGRAMS_H

#include <string>
#include <vector>

namespace demo {

struct Picture {
    std::string state;    // the file is NAME-STATE.png
    std::string actions;  // what leads there from the previous picture; empty for the start
    std::string caption;
};

// An experiment: the program built with experiments/NAME/EXP.patch, captured once.
struct Experiment {
    std::string name;     // EXP; the picture is NAME-try-EXP.png
    std::string actions;  // what leads there from the variant's start picture
    std::string caption;
};

struct Program {
    std::string name, folder;
    std::string title;    // the window title; empty where it is the invocation name
    std::string shows, keys;
    std::string prints;   // "hits", "board hits", "line widths" or empty
    bool stateless = false;
    std::string shape;    // "centred", "centred when wider", "lower-left", "stretched", "own tests"
    std::string thumbnail;
    std::vector<Picture> pictures;
    std::vector<Experiment> experiments;
};

// Every program in table order. A table that cannot be read or has a malformed line ends the
// process with a message naming the line.
const std::vector<Program> &programs();

// The named program's entry; an unknown name ends the process with a message.
const Program &program(const std::string &name);

// The names, in table order, for parameterised suites.
std::vector<std::string> programNames();

// Where the project's sources are (programs.txt, the sources, docs/).
std::string sourceDir();

// The built variant of a program with one experiment's patch applied.
std::string experimentPath(const std::string &program, const std::string &experiment);

} // namespace demo

#endif
