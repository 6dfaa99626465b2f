// programs_dump FILE [OUT]: the table FILE (in the form of programs.txt) as the C++ reader takes it,
// one field a line in the form tools/programs.sh dump writes: "program NAME", then each field
// the block has, tab-separated from its value ("reads back" and "stateless" with the value yes),
// then its picture and try lines as "picture STATE ACTIONS CAPTION FLAG" (FLAG accum-buffer or
// gl-errors, else empty), on standard output or into OUT. A line the reader cannot take: its one-line refusal, status 2.
// The suite compares the two readers' dumps (Programs.ShellReaderAgrees), and every build runs
// this over programs.txt (the programs_check target), so that a bad line stops the build there.
#include "programs.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: programs_dump FILE [OUT]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::string problem;
    std::vector<demo::Program> table = demo::readPrograms(in, &problem);
    if (!problem.empty()) {
        fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    FILE *out = argc == 3 ? fopen(argv[2], "w") : stdout;
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    for (const demo::Program &p : table) {
        auto field = [out](const char *name, const std::string &value) {
            if (!value.empty())
                fprintf(out, "%s\t%s\n", name, value.c_str());
        };
        fprintf(out, "program\t%s\n", p.name.c_str());
        field("folder", p.folder);
        field("title", p.title);
        field("window", std::to_string(p.width) + " " + std::to_string(p.height));
        field("magnify", p.magnify > 1 ? std::to_string(p.magnify) : "");
        field("shows", p.shows);
        field("keys", p.keys);
        field("prints", p.prints == demo::Prints::Nothing ? "" : demo::word(p.prints));
        field("stateless", p.stateless ? "yes" : "");
        field("reads back", p.readsBack ? "yes" : "");
        field("shape", demo::word(p.shape));
        field("thumbnail", p.thumbnail);
        field("twin", p.twin);
        for (const demo::Picture &s : p.pictures)
            fprintf(out, "picture\t%s\t%s\t%s\t%s\n", s.state.c_str(), s.actions.c_str(), s.caption.c_str(),
                   s.accumBuffer ? "accum-buffer" : "");
        for (const demo::Experiment &e : p.experiments)
            fprintf(out, "try\t%s\t%s\t%s\t%s\n", e.name.c_str(), e.actions.c_str(), e.caption.c_str(),
                   e.glErrors ? "gl-errors" : "");
    }
    return fclose(out) == 0 ? 0 : 2;
}
