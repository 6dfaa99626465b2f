#include "gallery.h"

#include "actions.h"
#include "capabilities.h"
#include "scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <unistd.h>

namespace demo {

const char *const kTableBegin = "<!-- program table: written by ./demos gallery from programs.txt -->";
const char *const kTableEnd = "<!-- end of program table -->";

namespace {

// Waits for the program's first picture; none is a problem.
bool started(App &app, const std::string &what, std::string *problem)
{
    if (app.ready())
        return true;
    *problem += what + ": showed no picture: " + app.errors() + "\n";
    return false;
}

// Ends a run with Esc; anything but a clean exit is a problem.
void finish(App &app, const std::string &what, std::string *problem)
{
    app.escape();
    Exit e = app.waitExit();
    if (!(e == exitedWith(0)))
        *problem += what + ": Esc: " + e.describe() + "\n";
    if (!app.ownErrors().empty())
        *problem += what + ": wrote to standard error: " + app.ownErrors() + "\n";
}

} // namespace

// The start picture with the accumulation left to the GL: the options without DEMO_ACCUM.
static Image accumBufferStart(const Program &program, Options opts, std::string *problem)
{
    std::vector<std::string> env;
    for (const std::string &e : opts.env)
        if (e.rfind("DEMO_ACCUM=", 0) != 0)
            env.push_back(e);
    opts.env = env;
    App app(program.name, opts);
    if (!started(app, program.name + " with its accumulation buffer", problem))
        return Image();
    Image img = app.settled();
    finish(app, program.name + " with its accumulation buffer", problem);
    return img;
}

std::vector<Shot> shoot(const Program &program, Options opts, std::string *problem)
{
    std::vector<Shot> shots;
    auto fail = [&](const std::string &why) { *problem += program.name + ": " + why + "\n"; };
    if (program.pictures.empty()) {
        fail("programs.txt gives it no picture lines");
        return shots;
    }
    opts = launch(program.name, opts);
    App app(program.name, opts);
    if (!started(app, program.name, problem))
        return shots;
    Image last = app.settled();
    size_t printed = 0;   // the first picture's report includes what was printed at start-up
    for (const Picture &p : program.pictures) {
        if (p.accumBuffer) {   // a run of its own, below, once this window is gone
            shots.push_back({program.name + "-" + p.state + ".png", p.caption, Image(), "",
                             program.name + "-" + program.pictures.front().state + ".png"});
            continue;
        }
        Image img = p.actions.empty() ? last : act(app, p.actions, last);
        if (!img.problem.empty())
            fail(p.state + ": " + img.problem);
        std::string out = app.output();
        shots.push_back({program.name + "-" + p.state + ".png", p.caption, img, out.substr(printed), ""});
        printed = out.size();
        last = img;
    }
    finish(app, program.name, problem);
    // The pictures with the GL's own accumulation buffer, each in a run of its own (a window
    // of the same title, so only one at a time).
    for (size_t k = 0; k < program.pictures.size(); k++)
        if (program.pictures[k].accumBuffer)
            shots[k].image = accumBufferStart(program, opts, problem);
    return shots;
}

bool likeItsOtherPicture(const Shot &shot, const Image &image)
{
    Image other;
    return !shot.orElse.empty() && other.load(sourceDir() + "/docs/gallery/" + shot.orElse) &&
           matchesGalleryPicture(image, other);
}

Shot shootExperiment(const Program &program, const Experiment &experiment, Options opts, std::string *problem)
{
    Program variant = program;
    variant.pictures = {{"try-" + experiment.name, experiment.actions, experiment.caption}};
    opts.executable = experimentPath(program.name, experiment.name);
    if (experiment.glErrors)   // the error it makes is its point: Mesa is not to report it
        opts.env.push_back("MESA_DEBUG=silent");
    std::vector<Shot> shots = shoot(variant, opts, problem);
    return shots.empty() ? Shot{program.name + "-try-" + experiment.name + ".png", experiment.caption, {}, {}, {}}
                         : shots.front();
}

Image redrawnPicture(App &app)
{
    const Rgb fill{1, 2, 3};
    app.fill(fill, true);
    return app.waitPicture([&](const Image &img) { return img.count([&](Rgb c) { return c == fill; }) == 0; },
                           "a redraw over the filled window");
}

Image firstPicture(const Program &program, Options opts, std::string *problem)
{
    std::string what = opts.executable.empty() ? program.name : program.name + " run as " + opts.executable;
    if (program.pictures.empty()) {
        *problem += what + ": programs.txt gives it no picture lines\n";
        return Image();
    }
    const Picture &first = program.pictures.front();
    App app(program.name, launch(program.name, opts));
    if (!started(app, what, problem))
        return Image();
    Image img = app.settled();
    img = first.actions.empty() ? redrawnPicture(app) : act(app, first.actions, img);
    if (!img.problem.empty())
        *problem += what + ": " + first.state + ": " + img.problem + "\n";
    finish(app, what, problem);
    return img;
}

Options twinOptions(const Program &program) { return Options{.executable = programPath(program.twin)}; }

std::string twinFile(const Program &program) { return program.name + "-twin.png"; }

Shot shootTwin(const Program &program, std::string *problem)
{
    return {twinFile(program),
            "the core-profile twin <code>" + program.twin + "</code> (core/" + program.twin + ".cpp) in the " +
                "state of the first picture, " + program.name + "-" + program.pictures.front().state + ".png",
            firstPicture(program, twinOptions(program), problem), "", ""};
}

std::string readmeProgramTable()
{
    // Two columns, so that the table reads on a narrow screen: the thumbnail, and the name (a
    // link to the lesson) with what the program shows and its keys below it.
    std::string t = std::string(kTableBegin) + "\n\n| | program |\n|---|---|\n";
    for (const Program &p : programs()) {
        std::string lesson = "docs/lessons/" + p.name + ".md";
        // What ./demos run saves depends on the GL where the program accumulates: said so.
        std::string which;
        for (const Picture &pic : p.pictures)
            if (pic.accumBuffer)
                which = "<br>`./demos run " + p.name + "` saves this picture where the GL has no accumulation "
                        "buffer, or with `--accum memory`; where it has one, [the accumulation buffer's](docs/gallery/" +
                        p.name + "-" + pic.state + ".png)";
        t += "| [<img src=\"docs/gallery/" + p.name + "-" + p.thumbnail + ".png\" width=\"96\">](" +
             lesson + ") | [`" + p.name + "`](" + lesson + "): " + p.shows +
             (p.title.empty() ? "" : " (window \"" + p.title + "\")") + "<br>" + p.keys + which + " |\n";
    }
    return t + "\n" + kTableEnd + "\n";
}

} // namespace demo

// The frames, edges and passes below: a program run with the frame tap (frame_tap.cpp), whose
// files are read back from a folder of their own.
namespace demo {

namespace {

constexpr double kTapSeconds = 10;   // how long a tapped run may take to draw what is awaited

struct Tap {
    std::string dir;
    Tap()
    {
        char name[] = "/tmp/demo-frame-tap-XXXXXX";
        dir = mkdtemp(name) ? name : "";
    }
    ~Tap()
    {
        for (const std::string &f : filesIn(dir, ""))
            unlink((dir + "/" + f).c_str());
        rmdir(dir.c_str());
    }
    Tap(const Tap &) = delete;
    Tap &operator=(const Tap &) = delete;

    // Options that load the tap into the program and write into this folder.
    Options options(Options o) const
    {
        o.env.push_back(asanBehindAPreload());   // the tap is loaded ahead of everything
        // By name, found in the programs' folder: LD_PRELOAD splits a path at its spaces.
        const char *libraries = getenv("LD_LIBRARY_PATH");
        o.env.push_back("LD_LIBRARY_PATH=" + programPath("") + (libraries && *libraries ? std::string(":") + libraries : ""));
        o.env.push_back("LD_PRELOAD=libdemo_frame_tap.so");
        o.env.push_back("DEMO_FRAME_TAP=" + dir);
        return o;
    }

    // The whole files written so far whose names end in KIND.ppm, in the order written.
    std::vector<std::string> files(const std::string &kind) const { return filesIn(dir, kind + ".ppm"); }

    // Waits until at least n files of the kind are there; false (and reported) when they were not
    // within kTapSeconds.
    bool await(const std::string &kind, size_t n) const
    {
        auto start = std::chrono::steady_clock::now();
        while (files(kind).size() < n) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(kTapSeconds)) {
                reportProblem("waited " + std::to_string((int)kTapSeconds) + " s for " + std::to_string(n) + " " +
                              kind + " pictures from the frame tap, got " + std::to_string(files(kind).size()));
                return false;
            }
            usleep(20000);
        }
        return true;
    }

    Image read(const std::string &file) const
    {
        Image img;
        std::ifstream in(dir + "/" + file, std::ios::binary);
        std::string magic;
        int max = 0;
        if (!(in >> magic >> img.width >> img.height >> max) || magic != "P6" || max != 255) {
            img.problem = "the frame tap wrote no picture " + file;
            return img;
        }
        in.get();
        std::vector<unsigned char> rgb((size_t)img.width * img.height * 3);
        in.read((char *)rgb.data(), (std::streamsize)rgb.size());
        for (size_t i = 0; i < rgb.size(); i += 3)
            img.pixels.push_back(Rgb{rgb[i], rgb[i + 1], rgb[i + 2]});
        return img;
    }
};

// "N x ACTION" stands for the action N times.
std::vector<std::string> expandSteps(const std::string &actions)
{
    std::vector<std::string> steps;
    for (std::string item : splitActions(actions)) {
        int n = 1;
        size_t x = item.find(" x ");
        if (x != std::string::npos && item.find_first_not_of("0123456789") == x) {
            n = std::stoi(item.substr(0, x));
            item = item.substr(x + 3);
        }
        for (int i = 0; i < n; i++)
            steps.push_back(item);
    }
    return steps;
}

std::vector<Image> steppedFrames(const Program &program, const Animation &a, std::string *problem)
{
    std::vector<Image> frames;
    std::string what = program.name + "-" + a.name;
    App app(program.name, launch(program.name));
    if (!started(app, what, problem))
        return frames;
    Image last = app.settled();
    for (const std::string &step : expandSteps(a.actions)) {
        Image img = step == "start" ? last : act(app, step, last);
        if (!img.problem.empty())
            *problem += what + ": " + step + ": " + img.problem + "\n";
        frames.push_back(img);
        last = img;
    }
    finish(app, what, problem);
    return frames;
}

std::vector<Image> drawnFrames(const Program &program, const Animation &a, std::string *problem)
{
    std::vector<Image> frames;
    std::string what = program.name + "-" + a.name;
    Tap tap;
    App app(program.name, tap.options(launch(program.name)));
    if (!started(app, what, problem))
        return frames;
    Image before = app.settled();
    size_t drawn = tap.files("swap").size();
    perform(app, a.actions);
    if (tap.await("swap", drawn + a.count)) {
        app.waitChange(before);
        app.settled();
        std::vector<std::string> swaps = tap.files("swap");
        if (swaps.size() != drawn + a.count)
            *problem += what + ": drew " + std::to_string(swaps.size() - drawn) + " frames after '" + a.actions +
                        "', not " + std::to_string(a.count) + "\n";
        size_t from = a.first ? a.first - 1 : 0, to = a.last ? a.last : a.count;   // the frames kept
        for (size_t i = drawn + from; i < drawn + to && i < swaps.size(); i++)
            frames.push_back(tap.read(swaps[i]));
    }
    finish(app, what, problem);
    return frames;
}

Image sideBySide(const Image &left, const Image &right)
{
    Image out;
    out.width = left.width + kEdgeGap + right.width;
    out.height = left.height;
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++)
            out.pixels.push_back(x < left.width ? left.at(x, y)
                                 : x < left.width + kEdgeGap ? Rgb{128, 128, 128}
                                                             : right.at(x - left.width - kEdgeGap, y));
    return out;
}

} // namespace

Passes accumulationPasses(const Program &program, std::string *problem)
{
    Passes p;
    Tap tap;
    App app(program.name, tap.options(launch(program.name, Options{.env = {"DEMO_ACCUM=memory"}})));
    if (!started(app, program.name, problem))
        return p;
    if (tap.await("read", JITTER_PASSES)) {
        std::vector<std::string> reads = tap.files("read");
        for (int k = 0; k < JITTER_PASSES; k++)
            p.alone.push_back(tap.read(reads[k]));
        // The sums as accum_buffer.cpp keeps them: each pass, read as floats, added with the
        // weight 1/8; the return clamps each and the GL writes it as the nearest 8-bit level.
        std::vector<float> sum(p.alone[0].pixels.size() * 3, 0.0f);
        for (const Image &pass : p.alone) {
            Image s = pass;
            for (size_t i = 0; i < sum.size(); i++) {
                sum[i] += (1.0f / JITTER_PASSES) * (pass.pixels[i / 3][i % 3] / 255.0f);
                int level = (int)lrintf(std::min(1.0f, sum[i]) * 255.0f);
                int &c = i % 3 == 0 ? s.pixels[i / 3].r : i % 3 == 1 ? s.pixels[i / 3].g : s.pixels[i / 3].b;
                c = level;
            }
            p.sums.push_back(s);
        }
    }
    finish(app, program.name + " passes", problem);
    return p;
}

std::vector<Image> animationFrames(const Program &program, const Animation &a, std::string *problem)
{
    if (a.kind == Frames::Steps)
        return steppedFrames(program, a, problem);
    if (a.kind == Frames::Drawn)
        return drawnFrames(program, a, problem);
    Passes p = accumulationPasses(program, problem);
    if (a.kind == Frames::Passes)
        return p.sums;
    // alone: each pass by itself, as the single-buffered window shows it while it is drawn,
    // then the return of their mean that replaces the last.
    std::vector<Image> frames = p.alone;
    if (!p.sums.empty())
        frames.push_back(p.sums.back());
    return frames;
}

std::string edgeFile(const Program &program) { return program.name + "-edge.png"; }

Image edgePicture(const Program &program, const std::vector<Shot> &shots, std::string *problem)
{
    const Edge &e = program.edges.at(0);
    auto picture = [&](const std::string &state) {
        if (state == "pass1") {
            Passes p = accumulationPasses(program, problem);
            return p.alone.empty() ? Image() : p.alone[0];
        }
        for (const Shot &s : shots)
            if (s.file == program.name + "-" + state + ".png")
                return s.image;
        *problem += edgeFile(program) + ": " + program.name + " has no picture " + state + "\n";
        return Image();
    };
    Image smooth = picture(e.smooth), plain = picture(e.plain);
    for (const Image *img : {&smooth, &plain})
        if (img->empty() || e.x < 0 || e.y < 0 || e.x + kEdgeSize > img->width || e.y + kEdgeSize > img->height) {
            *problem += edgeFile(program) + ": the crop at (" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                        ") does not fit its pictures\n";
            return Image();
        }
    int big = kEdgeSize * kEdgeScale;
    return sideBySide(smooth.crop(e.x, e.y, kEdgeSize, kEdgeSize).scaled(big, big),
                      plain.crop(e.x, e.y, kEdgeSize, kEdgeSize).scaled(big, big));
}

} // namespace demo
