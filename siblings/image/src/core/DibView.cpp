/*
 * Checks a packed DIB once in parse() and then reads rows and pixels straight from the caller's
 * memory. The view copies nothing, so that memory must outlive it, along with the profile span and
 * row pointers it gives out. The row converters rely on parse() for their bounds: they check
 * neither y nor the size of the output buffer. Depths up to 8 go through index() and colour(),
 * deeper ones copy or weigh the bytes directly.
 */
#include "core/DibView.h"

#include "core/ByteSpan.h"
#include "core/Error.h"
#include "core/ImageLimits.h"

#include <cstdlib>

namespace kimg {

DibView DibView::parse(const uint8_t* dib, size_t size) {
    require(dib != nullptr, Status::argument);
    const ByteSpan bytes{dib, size};
    require(bytes.has(0, 40), Status::unsupported);
    const uint32_t headerSize = bytes.le32(0);
    // BITMAPINFOHEADER, or the V4 and V5 headers that extend it (V5 may point to an ICC profile).
    require((headerSize == 40 || headerSize == 108 || headerSize == 124) && bytes.has(0, headerSize),
            Status::unsupported);
    DibView view;
    const int32_t width = int32_t(bytes.le32(4));
    const int32_t height = int32_t(bytes.le32(8));
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs(height) below would overflow.
    require(height != INT32_MIN, Status::tooLarge);
    checkImageSize(width, std::abs(int64_t(height)));
    view.width_ = width;
    view.height_ = std::abs(height);
    view.bottomUp_ = height > 0;
    view.bitCount_ = bytes.le16(14);
    const int bits = view.bitCount_;
    require(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32, Status::unsupported);
    require(bytes.le32(16) == 0, Status::unsupported); // compressed DIBs are not taken
    const uint32_t clrUsed = bytes.le32(32);
    if (bits <= 8) {
        const uint32_t maximum = 1u << bits;
        require(clrUsed <= maximum, Status::corrupt);
        // A count of 0 stands for the full table, so 4 bits give 16 entries.
        view.paletteCount_ = int(clrUsed == 0 ? maximum : clrUsed);
    } else {
        require(clrUsed <= 256, Status::corrupt); // a table a deep DIB may carry but does not use
    }
    const size_t tableEntries = bits <= 8 ? size_t(view.paletteCount_) : clrUsed;
    view.stride_ = dibStride(view.width_, bits);
    // The table is skipped even at depths that ignore it. An 8-bit DIB with a 40-byte header and
    // clrUsed 0 has its pixels at 40 + 256 * 4 = 1064.
    const size_t pixelOffset = headerSize + tableEntries * 4;
    require(bytes.has(pixelOffset, view.stride_ * size_t(view.height_)), Status::corrupt);
    constexpr uint32_t kEmbedded = 0x4D424544; // PROFILE_EMBEDDED
    if (headerSize == 124 && bytes.le32(56) == kEmbedded) {
        const size_t at = bytes.le32(112), length = bytes.le32(116);
        // The profile's offset counts from the start of the header, not from the pixels.
        require(at >= pixelOffset && bytes.has(at, length), Status::corrupt);
        view.profile_ = ByteSpan{dib + at, length};
    }
    view.xPerMetre_ = bytes.le32(24);
    view.yPerMetre_ = bytes.le32(28);
    view.palette_ = dib + headerSize;
    view.pixels_ = dib + pixelOffset;
    return view;
}

const uint8_t* DibView::row(int y) const {
    // In a bottom-up DIB of 10 rows, the top row y = 0 is stored last, as row 9.
    const int stored = bottomUp_ ? height_ - 1 - y : y;
    return pixels_ + size_t(stored) * stride_;
}

Rgb DibView::colour(int index) const {
    if (index < 0 || index >= paletteCount_)
        return {};
    const uint8_t* entry = palette_ + size_t(index) * 4;
    // Table entries hold blue, green, red and an unused byte.
    return {entry[2], entry[1], entry[0]};
}

bool DibView::hasGreyPalette() const {
    if (bitCount_ > 8)
        return false;
    for (int i = 0; i < paletteCount_; ++i) {
        const Rgb c = colour(i);
        if (c.red != c.green || c.green != c.blue)
            return false;
    }
    return true;
}

int DibView::index(const uint8_t* rowBytes, int x) const {
    switch (bitCount_) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        return rowBytes[x >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        return (x & 1) ? rowBytes[x >> 1] & 0x0F : rowBytes[x >> 1] >> 4;
    default:
        return rowBytes[x];
    }
}

void DibView::rowToBgr(int y, uint8_t* out) const {
    const uint8_t* in = row(y);
    if (bitCount_ >= 24) {
        const int step = bitCount_ / 8;
        for (int x = 0; x < width_; ++x, in += step, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return;
    }
    for (int x = 0; x < width_; ++x, out += 3) {
        const Rgb c = colour(index(in, x));
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
    }
}

void DibView::rowToGrey(int y, uint8_t* out) const {
    const uint8_t* in = row(y);
    if (bitCount_ >= 24) {
        const int step = bitCount_ / 8;
        for (int x = 0; x < width_; ++x, in += step)
            out[x] = lumaOf(in[2], in[1], in[0]);
        return;
    }
    uint8_t levels[256];
    // All 256 slots are filled, so an 8-bit index past the palette still finds a level, that of
    // black.
    for (int i = 0; i < 256; ++i) {
        const Rgb c = colour(i);
        levels[i] = lumaOf(c.red, c.green, c.blue);
    }
    for (int x = 0; x < width_; ++x)
        out[x] = levels[index(in, x)];
}

} // namespace kimg
