/*
 * Encodes a DIB as a JPEG, with one component for grey palettes and 4:2:0 colour for the rest.
 * encodeJpeg finds or makes rows that TurboJPEG can read, has compressInStripes code them, and
 * then edits the finished bytes to add the density and the ICC profile.
 */
#include "core/DibView.h"
#include "core/Error.h"
#include "core/IccProfile.h"
#include "encoders/Encoders.h"
#include "encoders/JpegStripes.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstring>

namespace kimg {
namespace {

constexpr int kDefaultQuality = 75;

int dpiOf(uint32_t perMetre) {
    // Rounding matters: 11811 per metre is 299.9994 dpi and must become 300.
    return int(std::lround(perMetre * 0.0254));
}

// TurboJPEG writes a JFIF segment with an aspect ratio only; the density goes into it afterwards.
void setJfifDensity(std::vector<uint8_t>& jpeg, uint32_t xPerMetre, uint32_t yPerMetre) {
    const int xDpi = dpiOf(xPerMetre), yDpi = dpiOf(yPerMetre);
    // The fields hold 16 bits. A density that is zero or too large leaves the segment as it was
    // written.
    if (xDpi <= 0 || yDpi <= 0 || xDpi > 65535 || yDpi > 65535)
        return;
    // The fixed offsets below hold only when the JFIF segment directly follows the two-byte start
    // marker.
    if (jpeg.size() < 20 || jpeg[2] != 0xFF || jpeg[3] != 0xE0 || std::memcmp(&jpeg[6], "JFIF", 5) != 0)
        return;
    jpeg[13] = 1; // dots per inch
    jpeg[14] = uint8_t(xDpi >> 8);
    jpeg[15] = uint8_t(xDpi);
    jpeg[16] = uint8_t(yDpi >> 8);
    jpeg[17] = uint8_t(yDpi);
}

// The DIB's ICC profile, when it describes the JPEG's colours, in APP2 segments after the JFIF one.
void embedProfile(std::vector<uint8_t>& jpeg, ByteSpan profile, int components) {
    if (iccComponents(profile) != components)
        return;
    size_t at = 2;
    // The segment's length counts its own two bytes but not the marker: a length of 16 puts the
    // insertion at 2 + 2 + 16 = 20.
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    const std::vector<uint8_t> segments = jpegIccSegments(profile);
    jpeg.insert(jpeg.begin() + long(at), segments.begin(), segments.end());
}

// Pixels TurboJPEG can take as they are, or a converted top-down copy.
struct SourcePixels {
    JpegRows rows;
    std::vector<uint8_t> converted;
};

SourcePixels sourcePixels(const DibView& dib, bool grey) {
    SourcePixels source;
    source.rows.width = dib.width();
    source.rows.height = dib.height();
    if (dib.bitCount() >= 24) {
        // Deep DIBs are not copied: the rows point into the DIB, which must outlive them.
        source.rows.top = dib.row(0);
        source.rows.rowStep = dib.bottomUp() ? -ptrdiff_t(dib.stride()) : ptrdiff_t(dib.stride());
        source.rows.pixelFormat = dib.bitCount() == 24 ? TJPF_BGR : TJPF_BGRX;
        return source;
    }
    const int channels = grey ? 1 : 3;
    const size_t pitch = size_t(dib.width()) * size_t(channels);
    source.rows.pixelFormat = grey ? TJPF_GRAY : TJPF_BGR;
    source.converted.resize(pitch * size_t(dib.height()));
    for (int y = 0; y < dib.height(); ++y) {
        uint8_t* out = source.converted.data() + size_t(y) * pitch;
        if (grey)
            dib.rowToGrey(y, out);
        else
            dib.rowToBgr(y, out);
    }
    // Points into the vector's own buffer. Moving the struct keeps that valid, but a copy would
    // still point at the original's buffer.
    source.rows.top = source.converted.data();
    source.rows.rowStep = ptrdiff_t(pitch);
    return source;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const DibView& dib, int quality) {
    if (quality == -1)
        quality = kDefaultQuality;
    require(quality >= 0 && quality <= 100, Status::argument);
    // TurboJPEG's qualities start at 1, so 0 is accepted and raised.
    quality = quality < 1 ? 1 : quality;
    const bool grey = dib.hasGreyPalette();
    const SourcePixels source = sourcePixels(dib, grey);

    std::vector<uint8_t> jpeg = compressInStripes(source.rows, grey ? TJSAMP_GRAY : TJSAMP_420, quality);
    setJfifDensity(jpeg, dib.xPerMetre(), dib.yPerMetre());
    embedProfile(jpeg, dib.profile(), grey ? 1 : 3);
    return jpeg;
}

} // namespace kimg
