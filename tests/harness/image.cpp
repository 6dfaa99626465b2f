// Colours and pictures: comparisons, crops and PNG files.
#include "image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <png.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {

// Comparisons work in 8-bit levels and rest on channelDifference: near applies a tolerance to it,
// diff counts the pixels that fail near, and outsideNeighbourhoods also accepts those that fit the
// range of the surrounding reference pixels. matchesGalleryPicture turns that last count into a
// verdict. Pictures are stored row by row and read through at, so width, height and pixels must
// agree. Files are written and read with libpng; saveArtifact chooses a name and leaves the
// writing to save.
Rgb rgb(double r, double g, double b)
{
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 128. Nothing is clamped, so
    // components must lie in 0..1.
    return Rgb{(int)(r * 255 + 0.5), (int)(g * 255 + 0.5), (int)(b * 255 + 0.5)};
}

int channelDifference(Rgb a, Rgb b)
{
    return std::max({abs(a.r - b.r), abs(a.g - b.g), abs(a.b - b.b)});
}

bool near(Rgb a, Rgb b, int tolerance) { return channelDifference(a, b) <= tolerance; }

std::string str(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// An empty picture counts as all black.
bool Image::allBlack() const
{
    for (const Rgb &p : pixels)
        if (p.r || p.g || p.b)
            return false;
    return true;
}

int Image::count(const std::function<bool(Rgb)> &pred) const
{
    int n = 0;
    for (const Rgb &p : pixels)
        n += pred(p) ? 1 : 0;
    return n;
}

int Image::distinctColours() const
{
    std::set<int> seen;
    // The packing is unique only while channels stay in 0..255: (1, 2, 3) becomes 66051.
    for (const Rgb &p : pixels)
        seen.insert(p.r << 16 | p.g << 8 | p.b);
    return (int)seen.size();
}

int Image::diff(const Image &other, int tolerance) const
{
    // The larger area is returned even when the areas are equal: 10 x 10 against 20 x 5 gives 100.
    if (width != other.width || height != other.height)
        return width * height > other.width * other.height ? width * height
                                                            : other.width * other.height;
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i++)
        n += near(pixels[i], other.pixels[i], tolerance) ? 0 : 1;
    return n;
}

Image Image::crop(int x, int y, int w, int h) const
{
    Image part;
    part.width = w;
    part.height = h;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            part.pixels.push_back(at(x + i, y + j));
    return part;
}

Image Image::scaled(int w, int h) const
{
    Image out;
    out.width = w;
    out.height = h;
    // Sampling at pixel centres keeps the index inside the source: shrinking width 4 to 2 reads
    // columns 1 and 3.
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            out.pixels.push_back(at((int)((i + 0.5) * width / w), (int)((j + 0.5) * height / h)));
    return out;
}

int outsideNeighbourhoods(const Image &got, const Image &reference, int tolerance, Point *first)
{
    if (got.width != reference.width || got.height != reference.height)
        return std::max(got.width * got.height, reference.width * reference.height);
    int outside = 0;
    for (int y = 0; y < got.height; y++)
        for (int x = 0; x < got.width; x++) {
            Rgb g = got.at(x, y);
            if (near(g, reference.at(x, y), tolerance))
                continue;
            bool fits = true;
            for (int c = 0; c < 3; c++) {
                int lo = 255, hi = 0;
                // The neighbourhood is clipped at the borders, so a corner pixel has at most four
                // reference pixels.
                for (int j = std::max(0, y - 1); j <= std::min(got.height - 1, y + 1); j++)
                    for (int i = std::max(0, x - 1); i <= std::min(got.width - 1, x + 1); i++) {
                        lo = std::min(lo, reference.at(i, j)[c]);
                        hi = std::max(hi, reference.at(i, j)[c]);
                    }
                // Each channel is judged alone: a reference range of 10..200 with tolerance 3
                // accepts 7..203.
                fits = fits && g[c] >= lo - tolerance && g[c] <= hi + tolerance;
            }
            // *first is written once, in row order, and stays untouched when no pixel is outside
            // or the sizes differ.
            if (!fits && outside++ == 0 && first)
                *first = Point{x, y};
        }
    return outside;
}

// The division rounds down: 800 x 600 allows 48 pixels, and fewer than 10000 pixels allow none.
int galleryAllowance(const Image &img) { return img.width * img.height / 10000; }

bool matchesGalleryPicture(const Image &got, const Image &committed)
{
    // Without the empty test, two empty pictures would match with a count of 0.
    return !got.empty() && got.problem.empty() &&
           outsideNeighbourhoods(got, committed, kTolerance, nullptr) <= galleryAllowance(got);
}

bool Image::save(const std::string &path) const
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by jumping back here, where its structures and the file are
    // released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row((size_t)width * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Rgb p = at(x, y);
            row[x * 3] = (png_byte)p.r;
            row[x * 3 + 1] = (png_byte)p.g;
            row[x * 3 + 2] = (png_byte)p.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return true;
}

bool Image::load(const std::string &path)
{
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it.
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> data(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, data.data(), 0, nullptr))
        return false;
    // The members change only after a complete read, so a failed load keeps the old picture.
    width = (int)img.width;
    height = (int)img.height;
    pixels.resize((size_t)width * height);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = Rgb{data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
    return true;
}

std::string Image::saveArtifact(const std::string &tag) const
{
    static std::map<std::string, int> used;   // a tag saved again in this process gets -2, -3...
    const char *dir = getenv("DEMO_ARTIFACTS");
    std::string base = dir && *dir ? dir : "test-pictures";
    mkdir(base.c_str(), 0755);
    // The count covers this process only; a file left by an earlier run is overwritten.
    int n = ++used[tag];
    std::string path = base + "/" + tag + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    return save(path) ? path : "(could not write " + path + ")";
}

} // namespace demo
