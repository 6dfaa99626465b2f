// The gallery: every program of programs.txt driven into each of its pictures and captured by
// the driver. Used by the tool that writes docs/gallery and by the test that checks it.
#ifndef DEMO_GALLERY_H
#define DEMO_GALLERY_H

#include "driver.h"
#include "programs.h"

#include <string>
#include <vector>

namespace demo {

struct Shot {
    std::string file;     // NAME-STATE.png
    std::string caption;  // what the state is
    Image image;
    std::string report;   // what the program printed on the way to this state
};

// Runs one program through its pictures, launched with the given options (its title from the
// table unless they give one). Problems (a program without pictures, one that showed nothing,
// an awaited picture that did not come, anything on standard error, an exit other than status 0
// on Esc) are added to *problem, one a line.
std::vector<Shot> shoot(const Program &program, Options opts, std::string *problem);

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
