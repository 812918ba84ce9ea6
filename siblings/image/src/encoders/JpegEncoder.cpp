#include "core/DibView.h"
#include "core/Error.h"
#include "encoders/Encoders.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace kimg {
namespace {

constexpr int kDefaultQuality = 75;

struct TurboHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, TurboHandleCloser>;

struct TurboBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int dpiOf(uint32_t perMetre) {
    return int(std::lround(perMetre * 0.0254));
}

// TurboJPEG writes a JFIF segment with an aspect ratio only; the density goes into it afterwards.
void setJfifDensity(std::vector<uint8_t>& jpeg, uint32_t xPerMetre, uint32_t yPerMetre) {
    const int xDpi = dpiOf(xPerMetre), yDpi = dpiOf(yPerMetre);
    if (xDpi <= 0 || yDpi <= 0 || xDpi > 65535 || yDpi > 65535)
        return;
    if (jpeg.size() < 20 || jpeg[2] != 0xFF || jpeg[3] != 0xE0 || std::memcmp(&jpeg[6], "JFIF", 5) != 0)
        return;
    jpeg[13] = 1; // dots per inch
    jpeg[14] = uint8_t(xDpi >> 8);
    jpeg[15] = uint8_t(xDpi);
    jpeg[16] = uint8_t(yDpi >> 8);
    jpeg[17] = uint8_t(yDpi);
}

// Pixels TurboJPEG can take as they are, or a converted top-down copy.
struct SourcePixels {
    const uint8_t* first = nullptr;
    int pitch = 0;
    int format = TJPF_BGR;
    int flags = 0;
    std::vector<uint8_t> converted;
};

SourcePixels sourcePixels(const DibView& dib, bool grey) {
    SourcePixels source;
    if (dib.bitCount() >= 24) {
        source.first = dib.row(dib.bottomUp() ? dib.height() - 1 : 0);
        source.pitch = int(dib.stride());
        source.format = dib.bitCount() == 24 ? TJPF_BGR : TJPF_BGRX;
        source.flags = dib.bottomUp() ? TJFLAG_BOTTOMUP : 0;
        return source;
    }
    const int channels = grey ? 1 : 3;
    source.pitch = dib.width() * channels;
    source.format = grey ? TJPF_GRAY : TJPF_BGR;
    source.converted.resize(size_t(source.pitch) * size_t(dib.height()));
    for (int y = 0; y < dib.height(); ++y) {
        uint8_t* out = source.converted.data() + size_t(y) * size_t(source.pitch);
        if (grey)
            dib.rowToGrey(y, out);
        else
            dib.rowToBgr(y, out);
    }
    source.first = source.converted.data();
    return source;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const DibView& dib, int quality) {
    if (quality == -1)
        quality = kDefaultQuality;
    require(quality >= 0 && quality <= 100, Status::argument);
    quality = quality < 1 ? 1 : quality;
    const bool grey = dib.hasGreyPalette();
    const SourcePixels source = sourcePixels(dib, grey);

    TurboHandle handle(tjInitCompress());
    require(handle != nullptr, Status::noMemory);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int result =
        tjCompress2(handle.get(), source.first, dib.width(), source.pitch, dib.height(), source.format,
                    &output, &outputSize, grey ? TJSAMP_GRAY : TJSAMP_420, quality, source.flags);
    std::unique_ptr<unsigned char, TurboBufferFree> owned(output);
    require(result == 0 && output != nullptr, Status::codec);
    std::vector<uint8_t> jpeg(output, output + outputSize);
    setJfifDensity(jpeg, dib.xPerMetre(), dib.yPerMetre());
    return jpeg;
}

} // namespace kimg
