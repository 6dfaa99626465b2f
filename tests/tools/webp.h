// Animated pictures as lossless WebP (libwebp's animation encoder and decoder): every frame
// keeps its colours exactly, as the gallery's PNG files do.
#ifndef DEMO_WEBP_H
#define DEMO_WEBP_H

#include "image.h"

#include <string>
#include <vector>

namespace demo {

struct Animated {
    std::vector<Image> frames;   // all of one size
    std::vector<int> ms;         // how long each frame is shown
    int loops = 0;               // 0: for ever
};

// Writes the frames, each shown `ms` milliseconds, looping for ever; false when it cannot.
bool saveWebp(const std::string &path, const std::vector<Image> &frames, int ms);

// Reads an animated WebP; empty frames when the file is missing or not one.
Animated loadWebp(const std::string &path);

// The picture at each step of `ms` milliseconds: the encoder merges a frame that repeats the one
// before into it, shown twice as long, which counts here as two steps again. Empty when a frame
// is shown for no whole number of steps.
std::vector<Image> framesBySteps(const Animated &animated, int ms);

} // namespace demo

#endif
