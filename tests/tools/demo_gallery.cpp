// demo_gallery DIR [NAME...]: captures every program (or the ones named) in each of its pictures
// into DIR/NAME-STATE.png, each of its experiments into DIR/NAME-try-EXP.png, its animations
// into DIR/NAME-ANIM.webp and its edge crop into DIR/NAME-edge.png; with no names it also writes
// DIR/README.md and the program table of the top README. A program with a core-profile twin
// also has the twin's first picture, DIR/NAME-twin.png. A file whose picture is unchanged
// within the gallery comparison is left as it is.
//
// The accumulation programs are captured with their in-memory sums (DEMO_ACCUM=memory): the
// plain average of the eight passes, which every GL gives alike. The gallery test compares what
// each GL draws with these pictures, allowing edge mixtures that fall between neighbouring
// colours, such as Mesa 22.3's accumulation buffer makes.
#include "gallery.h"
#include "webp.h"

#include <cstdio>
#include <fstream>
#include <set>

static bool rewriteReadmeTable(const std::string &path)
{
    std::string text = demo::readFile(path);
    size_t a = text.find(demo::kTableBegin), b = text.find(demo::kTableEnd);
    if (a == std::string::npos || b == std::string::npos || b < a)
        return false;
    text = text.substr(0, a) + demo::readmeProgramTable() + text.substr(b + std::string(demo::kTableEnd).size() + 1);
    std::ofstream(path) << text;
    return true;
}

// A picture that the gallery comparison finds the same as the file's stays as it is, so that a
// gallery made again from an unchanged checkout changes no file.
static bool writePicture(const std::string &path, const demo::Image &img)
{
    demo::Image old;
    if (old.load(path) && demo::matchesGalleryPicture(img, old))
        return true;
    return img.save(path);
}

static bool writeAnimation(const std::string &path, const std::vector<demo::Image> &frames, int ms)
{
    demo::Animated old = demo::loadWebp(path);
    std::vector<demo::Image> steps = demo::framesBySteps(old, ms);
    bool same = steps.size() == frames.size() && old.loops == 0;
    for (size_t i = 0; same && i < frames.size(); i++)
        same = demo::matchesGalleryPicture(frames[i], steps[i]);
    return same || demo::saveWebp(path, frames, ms);
}

// The animations and the edge crop of a program, written into dir; their README cells.
static std::string writeMotionAndEdges(const demo::Program &p, const std::vector<demo::Shot> &shots,
                                       const std::string &dir, std::string *problems)
{
    std::string cells;
    for (const demo::Animation &a : p.animations) {
        std::string file = p.name + "-" + a.name + ".webp";
        std::vector<demo::Image> frames = demo::animationFrames(p, a, problems);
        if (!writeAnimation(dir + "/" + file, frames, a.ms))
            *problems += "cannot write " + dir + "/" + file + "\n";
        cells += "<img src=\"" + file + "\"><br>" + a.caption + "<br><br>";
        printf("%s/%s (%zu frames)\n", dir.c_str(), file.c_str(), frames.size());
    }
    if (!p.edges.empty()) {
        std::string file = demo::edgeFile(p);
        demo::Image edge = demo::edgePicture(p, shots, problems);
        if (edge.empty() || !writePicture(dir + "/" + file, edge))
            *problems += "cannot write " + dir + "/" + file + "\n";
        cells += "<img src=\"" + file + "\"><br>" +
                 p.edges[0].caption + "<br><br>";
        printf("%s/%s\n", dir.c_str(), file.c_str());
    }
    return cells;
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
              "(`./demos gallery` makes them all again). The animations are lossless animated WebP, "
              "slowed where the program moves too fast to follow; the edge crops show an edge of "
              "the antialiased picture beside the same pixels drawn plainly, magnified 8 times.\n\n"
              "| program | pictures | keys and buttons |\n"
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
        if (!p.twin.empty())   // its core-profile twin's first picture, for the lesson to show beside it
            shots.push_back(demo::shootTwin(p, &problems));
        std::string cells;
        for (const demo::Shot &s : shots) {
            if (!writePicture(dir + "/" + s.file, s.image))
                problems += "cannot write " + dir + "/" + s.file + "\n";
            demo::Image written;   // its magnified copy: the picture as written, each pixel a block
            if (p.magnify > 1 && written.load(dir + "/" + s.file)) {
                std::string big = dir + "/" + demo::magnifiedFile(s.file, p.magnify);
                demo::Image old, scaled = written.scaled(written.width * p.magnify, written.height * p.magnify);
                if (!(old.load(big) && old.diff(scaled, 0) == 0) && !scaled.save(big))
                    problems += "cannot write " + big + "\n";
            }
            cells += "<img src=\"" + s.file + "\"><br>" + s.caption;
            if (!s.report.empty()) {
                std::string r;
                for (char c : s.report)
                    r += c == '\n' ? "<br>" : c == ' ' ? "&nbsp;" : std::string(1, c);
                cells += "<br><code>" + r + "</code>";
            }
            cells += "<br><br>";
            printf("%s/%s\n", dir.c_str(), s.file.c_str());
        }
        cells += writeMotionAndEdges(p, shots, dir, &problems);
        if (md.is_open())
            md << "| `" << p.name << "`<br>" << p.shows << " | " << cells << " | " << p.keys << " |\n";
    }
    if (only.empty() && !rewriteReadmeTable(demo::sourceDir() + "/README.md"))
        problems += "README.md has no program table between its two marker lines\n";
    fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}
