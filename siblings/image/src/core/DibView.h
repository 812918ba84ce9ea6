#pragma once

#include "core/Bitmap.h"
#include "core/ByteSpan.h"

#include <cstddef>
#include <cstdint>

namespace kimg {

// A checked view of a packed DIB handed in by a caller. parse() refuses anything whose header, colour
// table or rows would reach past the given size.
class DibView {
public:
    static DibView parse(const uint8_t* dib, size_t size);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    size_t stride() const { return stride_; }
    int paletteCount() const { return paletteCount_; }
    uint32_t xPerMetre() const { return xPerMetre_; }
    uint32_t yPerMetre() const { return yPerMetre_; }
    bool bottomUp() const { return bottomUp_; }
    // The ICC profile a V5 header embeds; empty when there is none.
    ByteSpan profile() const { return profile_; }

    // Row y counted from the top of the picture.
    const uint8_t* row(int y) const;
    // Palette entry; indices past the table read as black.
    Rgb colour(int index) const;
    bool hasGreyPalette() const;
    // The value of pixel x of a row of depth 1, 4 or 8.
    int index(const uint8_t* rowBytes, int x) const;

    // Row y as blue, green, red triples (3 x width bytes).
    void rowToBgr(int y, uint8_t* out) const;
    // Row y as BT.601 luma (width bytes).
    void rowToGrey(int y, uint8_t* out) const;

private:
    int width_ = 0, height_ = 0, bitCount_ = 0, paletteCount_ = 0;
    bool bottomUp_ = true;
    size_t stride_ = 0;
    uint32_t xPerMetre_ = 0, yPerMetre_ = 0;
    const uint8_t* palette_ = nullptr;
    const uint8_t* pixels_ = nullptr;
    ByteSpan profile_;
};

inline uint8_t lumaOf(int red, int green, int blue) {
    return uint8_t((red * 19595 + green * 38470 + blue * 7471 + 32768) >> 16);
}

} // namespace kimg
