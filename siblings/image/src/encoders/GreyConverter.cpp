/*
 * Turns a DIB into a packed grey one of 8, 4 or 1 bits per pixel. convertToGreyDib creates the
 * target with a palette for that depth, then takes each row through one reused luma buffer, which
 * packRow squeezes into the target row.
 */
#include "core/Bitmap.h"
#include "core/DibView.h"
#include "core/Error.h"
#include "encoders/Encoders.h"

namespace kimg {
namespace {

Bitmap greyBitmapOfDepth(int width, int height, int bitDepth) {
    if (bitDepth == 8)
        return Bitmap::grey(width, height);
    if (bitDepth == 1)
        return Bitmap::bilevel(width, height, false);
    Bitmap bitmap(width, height, 4, 16);
    // Sixteen greys 17 apart span the full range, as 15 * 17 = 255.
    for (int i = 0; i < 16; ++i)
        bitmap.setPaletteEntry(i, {uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)});
    return bitmap;
}

void packRow(const uint8_t* luma, int width, int bitDepth, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        if (bitDepth == 8) {
            out[x] = luma[x];
        } else if (bitDepth == 4) {
            // Rounds to the nearest palette grey: luma 128 gives 136 / 17 = 8, and 255 gives 15.
            const uint8_t level = uint8_t((luma[x] + 8) / 17);
            // Bits are only ORed in, so the row must start out zero. The left pixel takes the high
            // nibble.
            out[x >> 1] |= (x & 1) ? level : uint8_t(level << 4);
        } else if (luma[x] >= 128) {
            out[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
}

} // namespace

std::vector<uint8_t> convertToGreyDib(const DibView& dib, int bitDepth) {
    require(bitDepth == 8 || bitDepth == 4 || bitDepth == 1, Status::argument);
    Bitmap bitmap = greyBitmapOfDepth(dib.width(), dib.height(), bitDepth);
    bitmap.setResolution(dib.xPerMetre(), dib.yPerMetre());
    std::vector<uint8_t> luma(size_t(dib.width()));
    for (int y = 0; y < dib.height(); ++y) {
        dib.rowToGrey(y, luma.data());
        packRow(luma.data(), dib.width(), bitDepth, bitmap.row(y));
    }
    return std::move(bitmap.dib());
}

} // namespace kimg
