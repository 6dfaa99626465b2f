// Colours and pictures: 8-bit colours and the named tolerances they are compared within, a
// captured picture with its comparisons, crops and PNG files, and the neighbourhood comparison
// that the gallery's pictures are held to.
// Offers plain values only; assumes nothing of X, of processes or of the test framework
// (libpng writes and reads the files).
#ifndef DEMO_IMAGE_H
#define DEMO_IMAGE_H

#include <functional>
#include <string>
#include <vector>

namespace demo {

// The default tolerance of a channel comparison, in 8-bit levels: two correct GLs may round a
// colour conversion or an interpolation differently by this much, as GL conformance tests allow.
constexpr int kTolerance = 3;
// The same program drawing the same state again, the same way: every pixel identical.
constexpr int kExact = 0;
// The same state reached another way (a full cycle of presses, a redraw after a resize): the
// float state may differ in its last bits, so a level of rounding either way.
constexpr int kSameState = 1;

struct Rgb {
    int r, g, b;
    int operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : b; }
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb &o) const { return !(*this == o); }
};

// 8-bit colour from components in 0..1.
Rgb rgb(double r, double g, double b);
bool near(Rgb a, Rgb b, int tolerance = kTolerance);
// The largest difference between the two colours' channels.
int channelDifference(Rgb a, Rgb b);
std::string str(Rgb c);

struct Point { int x = 0, y = 0; };
struct Size { int width = 0, height = 0; };

// A captured window picture; (0, 0) is the top-left pixel, as in X.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::string problem;   // why this is not the awaited picture (a time-out); empty when it is

    Rgb at(int x, int y) const { return pixels[(size_t)y * width + x]; }
    bool empty() const { return pixels.empty(); }
    bool allBlack() const;
    int count(const std::function<bool(Rgb)> &pred) const;
    int distinctColours() const;
    // Number of pixels that differ by more than the tolerance; a size mismatch counts all.
    int diff(const Image &other, int tolerance = kTolerance) const;
    // The w x h part with its top-left corner at (x, y), which must lie inside the picture.
    Image crop(int x, int y, int w, int h) const;
    // The picture scaled to w x h, each pixel taken from the nearest one.
    Image scaled(int w, int h) const;
    bool save(const std::string &path) const;
    bool load(const std::string &path);
    // Writes the picture under the test artifact folder (DEMO_ARTIFACTS, else test-pictures)
    // as TAG.png (TAG-2.png and so on when that exists already) and returns its path.
    std::string saveArtifact(const std::string &tag) const;
};

// How many pixels of `got` lie outside their neighbourhood in `reference`: a channel beyond the
// tolerance of the reference pixel and of the range that channel takes in the reference's
// 3 x 3 neighbourhood of that pixel. *first is the first such pixel. Pictures of two sizes
// count every pixel. (resembles in checks.h explains the comparison.)
int outsideNeighbourhoods(const Image &got, const Image &reference, int tolerance, Point *first);
// The pixels that the gallery comparison lets lie outside: one in 10000.
int galleryAllowance(const Image &img);
// `got` is, within the gallery's comparison, the committed picture (resemblesGalleryPicture in
// checks.h, for the tools that rewrite the gallery only where a picture changed).
bool matchesGalleryPicture(const Image &got, const Image &committed);

} // namespace demo

#endif
