// demo_gallery DIR [NAME...]: captures every program (or the ones named) in each of its pictures
// into DIR/NAME-STATE.png, and each of its experiments into DIR/NAME-try-EXP.png; with no names it also writes DIR/README.md and the program table of
// the top README.
//
// The accumulation programs are captured with their in-memory sums (DEMO_ACCUM=memory): the
// plain average of the eight passes, which every GL gives alike. The gallery test compares what
// each GL draws with these pictures, allowing edge mixtures that fall between neighbouring
// colours, such as Mesa 22.3's accumulation buffer makes.
#include "gallery.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

static bool rewriteReadmeTable(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    size_t a = text.find(demo::kTableBegin), b = text.find(demo::kTableEnd);
    if (a == std::string::npos || b == std::string::npos || b < a)
        return false;
    text = text.substr(0, a) + demo::readmeProgramTable() + text.substr(b + std::string(demo::kTableEnd).size() + 1);
    std::ofstream(path) << text;
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: demo_gallery DIR [NAME...]\n");
        return 2;
    }
    std::string dir = argv[1];
    std::set<std::string> only(argv + 2, argv + argc);
    for (const std::string &name : only)
        demo::program(name);   // an unknown name ends here, with a message
    std::ofstream md;
    if (only.empty()) {
        md.open(dir + "/README.md");
        md << "# Gallery\n\nEvery picture here was captured from the real program by the test driver "
              "(`./demos gallery` makes them all again).\n\n| program | pictures | keys and buttons |\n"
              "|---|---|---|\n";
    }
    std::string problems;
    for (const demo::Program &p : demo::programs()) {
        if (!only.empty() && !only.count(p.name))
            continue;
        demo::Options opts;
        opts.env = {"DEMO_ACCUM=memory"};
        std::vector<demo::Shot> shots = demo::shoot(p, opts, &problems);
        for (const demo::Experiment &e : p.experiments) {   // each experiment after the pictures
            shots.push_back(demo::shootExperiment(p, e, opts, &problems));
            shots.back().caption = "try <code>" + e.name + "</code>: " + shots.back().caption;
        }
        std::string cells;
        for (const demo::Shot &s : shots) {
            if (!s.image.save(dir + "/" + s.file))
                problems += "cannot write " + dir + "/" + s.file + "\n";
            cells += "<img src=\"" + s.file + "\" width=\"160\"><br>" + s.caption;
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
            md << "| `" << p.name << "`<br>" << p.shows << " | " << cells << " | " << p.keys << " |\n";
    }
    if (only.empty() && !rewriteReadmeTable(demo::sourceDir() + "/README.md"))
        problems += "README.md has no program table between its two marker lines\n";
    fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}
