// The gallery: every program of programs.txt driven into each of its pictures and captured by
// the driver. Used by the tool that writes docs/gallery and by the test that checks it.
#ifndef DEMO_GALLERY_H
#define DEMO_GALLERY_H

#include "app.h"
#include "programs.h"

#include <string>
#include <vector>

namespace demo {

struct Shot {
    std::string file;     // NAME-STATE.png
    std::string caption;  // what the state is
    Image image;
    std::string report;   // what the program printed on the way to this state
    // Another committed picture this one may be instead: a picture with the GL's own
    // accumulation buffer is, on a GL that has none (Mesa 25, Windows), the sums in memory, the
    // start picture. Empty for every other picture.
    std::string orElse;
};

// The magnified copy of a gallery picture file of a program with a magnify line:
// "board_pick-start.png" is "board_pick-start-x3.png".
inline std::string magnifiedFile(const std::string &file, int times)
{
    return file.substr(0, file.size() - 4) + "-x" + std::to_string(times) + ".png";
}

// True where the shot may be another committed picture (Shot::orElse) and resembles it, as the
// gallery compares (matchesGalleryPicture): the sums in memory on a GL without an accumulation
// buffer. `image` is the shot's picture as the caller compares it (scaled, say).
bool likeItsOtherPicture(const Shot &shot, const Image &image);

// Runs one program through its pictures, launched with the given options (its title from the
// table unless they give one). Problems (a program without pictures, one that showed nothing,
// an awaited picture that did not come, anything on standard error, an exit other than status 0
// on Esc) are added to *problem, one a line.
std::vector<Shot> shoot(const Program &program, Options opts, std::string *problem);

// The frames of one of the program's animations, from a fresh run of it (see programs.txt):
// the picture after each step, the frames it swaps to the screen as the tap library reads
// them back, or the accumulation after each pass. Problems are added to *problem.
std::vector<Image> animationFrames(const Program &program, const Animation &animation,
                                   std::string *problem);

// An accumulation program's first redraw, read back from a run with the in-memory sums: each
// pass alone, and the accumulation after each pass as GL_RETURN with 1.0 writes it, which is
// the weighted running sum (each pass weighted 1/8, so it brightens to the full picture).
struct Passes {
    std::vector<Image> alone, sums;
};
Passes accumulationPasses(const Program &program, std::string *problem);

// The magnified crop of the program's edge line: the two pictures it names side by side, each
// crop kEdgeSize pixels square, magnified kEdgeScale times, kEdgeGap grey pixels between them.
// The pictures come from `shots` (the program's stills) or, for "pass1", a fresh run.
constexpr int kEdgeSize = 24, kEdgeScale = 8, kEdgeGap = 8;
Image edgePicture(const Program &program, const std::vector<Shot> &shots, std::string *problem);

// The gallery's file for the program's edge crop.
std::string edgeFile(const Program &program);
// Fills the window with a colour no program draws and waits for the program's redraw over it.
Image redrawnPicture(App &app);

// The program's first picture state (its first picture line), as the twins are compared with
// their originals: reached by its actions, or, where it has none, the program's second drawing
// of its start, after an expose (llvmpipe draws a window's first frame one of two ways from run
// to run). Launched with the given options; problems are added to *problem, one a line.
Image firstPicture(const Program &program, Options opts, std::string *problem);

// Options that run the program's core-profile twin in its place: under the original's name,
// so that its window has the original's title.
Options twinOptions(const Program &program);

// The gallery's file for the twin's first picture: "shaded_triangle-twin.png".
std::string twinFile(const Program &program);

// The twin's first picture (firstPicture), as NAME-twin.png; empty, with the problem added,
// when the run fails.
Shot shootTwin(const Program &program, std::string *problem);

// Runs the program built with one of its experiments from its start through the experiment's
// actions, as shoot does: the shot is NAME-try-EXP.png (empty, with the problem added, when the
// run fails).
Shot shootExperiment(const Program &program, const Experiment &experiment, Options opts, std::string *problem);

// The program table of the top README: a thumbnail, the name, what it shows, its keys.
std::string readmeProgramTable();

// The lines of the top README that readmeProgramTable() writes are between these two.
extern const char *const kTableBegin;
extern const char *const kTableEnd;

} // namespace demo

#endif
