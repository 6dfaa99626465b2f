// The lessons' diagrams, drawn as SVG from what the programs themselves do: their numbers come
// from a trace of each program's GL calls (apitrace) and from its gallery pictures, so a change
// to a program changes its diagram, and the diagram test finds the committed one out of date.
#ifndef DEMO_DIAGRAMS_H
#define DEMO_DIAGRAMS_H

#include <string>
#include <vector>

namespace demo {

struct Diagram {
    std::string file;   // in docs/lessons/diagrams
    std::string svg;    // the whole file; empty when it could not be drawn
    std::string problem;
};

// Every diagram, drawn afresh (each runs its program under apitrace on the private display).
std::vector<Diagram> drawDiagrams();

// Where the diagrams live, from the project's root.
inline const char *kDiagramDir = "docs/lessons/diagrams";

} // namespace demo

#endif
