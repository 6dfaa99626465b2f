// demo_diagrams DIR: draws the lessons' diagrams afresh into DIR (docs/lessons/diagrams), each
// from a trace of its program and its gallery picture; a file whose text is unchanged is left as
// it is.
#include "diagrams.h"
#include "programs.h"
#include "text.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: demo_diagrams DIR\n");
        return 2;
    }
    int status = 0;
    for (const demo::Diagram &d : demo::drawDiagrams()) {
        if (d.svg.empty()) {
            fprintf(stderr, "demo_diagrams: %s: %s\n", d.file.c_str(), d.problem.c_str());
            status = 1;
            continue;
        }
        std::string path = std::string(argv[1]) + "/" + d.file;
        if (demo::readFile(path) != d.svg)
            std::ofstream(path) << d.svg;
    }
    return status;
}
