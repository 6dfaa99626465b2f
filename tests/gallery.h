// The gallery: every program driven into each of its telling states and captured by the
// driver. Used by the gallery tool that writes docs/gallery and by the test that checks it.
#ifndef DEMO_GALLERY_H
#define DEMO_GALLERY_H

#include "driver.h"

#include <string>
#include <vector>

namespace demo {

struct Shot {
    std::string file;     // NAME-STATE.png
    std::string caption;  // what the state is
    Image image;
    std::string report;   // what the program printed on the way to this state
};

struct ProgramInfo {
    std::string name, what, keys;
};

// The programs, from programs.txt.
std::vector<ProgramInfo> programList();

// Runs one program through its states; an empty result means it could not be driven.
std::vector<Shot> shoot(const std::string &program, std::string *problem);

} // namespace demo

#endif
