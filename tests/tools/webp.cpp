/*
 * Converts between equal-sized RGB frames and a looping WebP animation on disk. Saving gives each
 * frame a start time on a running clock; loading turns the decoder's end times back into one
 * duration per frame. The step expansion then uses those durations to undo the merging of repeated
 * frames, so a saved sequence can be compared picture by picture.
 */
#include "webp.h"
#include "programs.h"
#include "text.h"

#include <fstream>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace demo {

bool saveWebp(const std::string &path, const std::vector<Image> &frames, int ms)
{
    if (frames.empty())
        return false;
    int w = frames[0].width, h = frames[0].height;
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return false;
    options.anim_params.loop_count = 0;
    config.lossless = 1;
    config.exact = 1;
    WebPAnimEncoder *enc = WebPAnimEncoderNew(w, h, &options);
    bool ok = enc != nullptr;
    int t = 0;
    for (const Image &f : frames) {
        // A failed encoder creation or an earlier failed add also stops here, before enc is used
        // again.
        if (!ok || f.width != w || f.height != h) {
            ok = false;
            break;
        }
        std::vector<uint8_t> rgb;
        for (const Rgb &p : f.pixels)
            rgb.insert(rgb.end(), {(uint8_t)p.r, (uint8_t)p.g, (uint8_t)p.b});
        WebPPicture pic;
        ok = WebPPictureInit(&pic);
        // Must be set before the import, which would otherwise convert the pixels to YUV and lose
        // exact colours.
        pic.use_argb = 1;
        pic.width = w;
        pic.height = h;
        ok = ok && WebPPictureImportRGB(&pic, rgb.data(), w * 3) && WebPAnimEncoderAdd(enc, &pic, t, &config);
        WebPPictureFree(&pic);
        t += ms;
    }
    WebPData data;
    WebPDataInit(&data);
    // The null frame marks the end time of the last one: three frames at 40 ms start at 0, 40 and
    // 80, and t is now 120.
    ok = ok && WebPAnimEncoderAdd(enc, nullptr, t, nullptr) && WebPAnimEncoderAssemble(enc, &data);
    if (ok) {
        std::ofstream out(path, std::ios::binary);
        out.write((const char *)data.bytes, (std::streamsize)data.size);
        ok = bool(out);
    }
    WebPDataClear(&data);
    if (enc)
        WebPAnimEncoderDelete(enc);
    return ok;
}

Animated loadWebp(const std::string &path)
{
    Animated a;
    std::string bytes = readFile(path);
    // Only points into bytes, which must therefore outlive the decoder.
    WebPData data = {(const uint8_t *)bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (bytes.empty() || !WebPAnimDecoderOptionsInit(&options))
        return a;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *dec = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (!dec || !WebPAnimDecoderGetInfo(dec, &info)) {
        if (dec)
            WebPAnimDecoderDelete(dec);
        return a;
    }
    a.loops = (int)info.loop_count;
    int previous = 0;
    uint8_t *buf;
    int timestamp;
    while (WebPAnimDecoderHasMoreFrames(dec) && WebPAnimDecoderGetNext(dec, &buf, &timestamp)) {
        Image f;
        f.width = (int)info.canvas_width;
        f.height = (int)info.canvas_height;
        // The decoder owns buf and reuses it for the next frame, so the pixels are copied out;
        // alpha is dropped.
        for (size_t i = 0; i < (size_t)f.width * f.height; i++)
            f.pixels.push_back(Rgb{buf[i * 4], buf[i * 4 + 1], buf[i * 4 + 2]});
        a.frames.push_back(f);
        // Timestamps are end times: 40 then 120 gives durations 40 and 80.
        a.ms.push_back(timestamp - previous);
        previous = timestamp;
    }
    WebPAnimDecoderDelete(dec);
    return a;
}

std::vector<Image> framesBySteps(const Animated &animated, int ms)
{
    std::vector<Image> steps;
    for (size_t i = 0; i < animated.frames.size(); i++) {
        // Testing ms first keeps the modulo from dividing by zero. With ms 40, durations 40 and 80
        // give three steps; a duration of 60 empties the whole result.
        if (ms <= 0 || animated.ms[i] <= 0 || animated.ms[i] % ms != 0)
            return {};
        steps.insert(steps.end(), animated.ms[i] / ms, animated.frames[i]);
    }
    return steps;
}

} // namespace demo
