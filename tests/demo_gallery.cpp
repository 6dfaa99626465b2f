// demo_gallery DIR [NAME...]: captures every program (or the ones named) in each of its telling
// states into DIR/NAME-STATE.png, and with no names also writes DIR/README.md.
#include "gallery.h"

#include <cstdio>
#include <fstream>
#include <set>

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: demo_gallery DIR [NAME...]\n");
        return 2;
    }
    std::string dir = argv[1];
    // With DIR alone this range is empty, and an empty set means every program is captured.
    std::set<std::string> only(argv + 2, argv + argc);
    std::ofstream md;
    // The README is opened on a full run and left alone when names are given, because a partial
    // run would replace its table with just the named rows. The stream's open state then decides
    // whether rows are written.
    if (only.empty()) {
        md.open(dir + "/README.md");
        md << "# Gallery\n\nEvery picture here was captured from the real program by the test driver "
              "(`./demos gallery` makes them all again).\n\n| program | pictures | keys and buttons |\n"
              "|---|---|---|\n";
    }
    int failures = 0;
    for (const demo::ProgramInfo &p : demo::programList()) {
        if (!only.empty() && !only.count(p.name))
            continue;
        std::string problem;
        std::vector<demo::Shot> shots = demo::shoot(p.name, &problem);
        // A problem is counted but does not stop the loop, since shoot can report one and still
        // return pictures, as when the program exits with a non-zero status. Those pictures are
        // saved below.
        if (!problem.empty()) {
            fprintf(stderr, "demo_gallery: %s\n", problem.c_str());
            failures++;
        }
        std::string cells;
        for (const demo::Shot &s : shots) {
            if (!s.image.save(dir + "/" + s.file)) {
                fprintf(stderr, "demo_gallery: cannot write %s/%s\n", dir.c_str(), s.file.c_str());
                failures++;
            }
            cells += "<img src=\"" + s.file + "\" width=\"160\"><br>" + s.caption;
            // The report sits in one cell of a Markdown table, where a raw newline would end the
            // row and runs of spaces would collapse, so both are replaced character by character.
            if (!s.report.empty()) {
                std::string r;
                for (char c : s.report)
                    r += c == '\n' ? "<br>" : c == ' ' ? "&nbsp;" : std::string(1, c);
                cells += "<br><code>" + r + "</code>";
            }
            cells += "<br><br>";
            printf("%s/%s\n", dir.c_str(), s.file.c_str());
        }
        if (md.is_open())
            md << "| `" << p.name << "`<br>" << p.what << " | " << cells << " | " << p.keys << " |\n";
    }
    return failures ? 1 : 0;
}
