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

struct Program {
    std::string name, folder;
    std::string title;    // the window title; empty where it is the invocation name
    std::string shows, keys;
    std::string prints;   // "hits", "board hits", "line widths" or empty
    bool stateless = false;
    bool readsBack = false;   // its drawing reads its own picture back
    std::string shape;    // "centred", "centred when wider", "lower-left", "stretched", "own tests"
    std::string thumbnail;
    std::vector<Picture> pictures;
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

} // namespace demo

#endif
