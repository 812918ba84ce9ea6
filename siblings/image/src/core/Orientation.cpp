/*
 * Makes a turned copy by going through the upright bitmap and fetching, for each of its pixels,
 * the stored pixel that belongs there. turnedUpright first gives the new bitmap the same depth and
 * colour table, then works out the source position for each pixel and leaves the move to
 * copyPixel.
 */
#include "core/Orientation.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {
namespace {

// Moves one pixel of any depth: whole bytes, or bits within a byte, high bits first.
void copyPixel(const uint8_t* from, int fromX, uint8_t* to, int toX, int bitCount) {
    if (bitCount % 8 == 0) {
        const size_t step = size_t(bitCount / 8);
        std::memcpy(to + size_t(toX) * step, from + size_t(fromX) * step, step);
        return;
    }
    const int perByte = 8 / bitCount, mask = (1 << bitCount) - 1;
    // Pixel 0 lies in the highest bits. At 1 bit a pixel, x = 10 is in byte 1 at shift 5; at 4
    // bits, even x has shift 4 and odd x shift 0.
    const int fromShift = 8 - bitCount * (fromX % perByte + 1), toShift = 8 - bitCount * (toX % perByte + 1);
    const int value = (from[fromX / perByte] >> fromShift) & mask;
    uint8_t& byte = to[toX / perByte];
    // Only this pixel's bits are cleared, so neighbours already written to the same byte stay.
    byte = uint8_t((byte & ~(mask << toShift)) | value << toShift);
}

} // namespace

Bitmap turnedUpright(Bitmap&& stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return std::move(stored);
    // copyPixel can only handle pixels that fill whole bytes or divide one evenly.
    require(stored.bitCount() % 8 == 0 || 8 % stored.bitCount() == 0, Status::unsupported);
    const int w = stored.width(), h = stored.height();
    const bool swapped = orientation >= 5;
    // The pixels follow a 40-byte header and 4-byte table entries, so an offset of 1064 means 256
    // entries.
    const int tableEntries = int((stored.pixelOffset() - 40) / 4);
    Bitmap upright(swapped ? h : w, swapped ? w : h, stored.bitCount(), tableEntries);
    std::memcpy(upright.dib().data() + 40, stored.dib().data() + 40, size_t(tableEntries) * 4);
    const uint32_t xPerMetre = stored.xPerMetre(), yPerMetre = stored.yPerMetre();
    upright.setResolution(swapped ? yPerMetre : xPerMetre, swapped ? xPerMetre : yPerMetre);
    for (int uy = 0; uy < upright.height(); ++uy) {
        uint8_t* out = upright.row(uy);
        for (int ux = 0; ux < upright.width(); ++ux) {
            // The stored pixel that shows at (ux, uy) once the picture is turned.
            int sx = ux, sy = uy;
            switch (orientation) {
            case 2:
                sx = w - 1 - ux;
                break;
            case 3:
                sx = w - 1 - ux;
                sy = h - 1 - uy;
                break;
            case 4:
                sy = h - 1 - uy;
                break;
            case 5:
                sx = uy;
                sy = ux;
                break;
            // With a stored picture 4 wide and 3 high, the upright one is 3 by 4, and its (0, 0)
            // comes from stored (0, 2), the bottom left.
            case 6:
                sx = uy;
                sy = h - 1 - ux;
                break;
            case 7:
                sx = w - 1 - uy;
                sy = h - 1 - ux;
                break;
            default: // 8
                sx = w - 1 - uy;
                sy = ux;
                break;
            }
            copyPixel(stored.row(sy), sx, out, ux, stored.bitCount());
        }
    }
    return upright;
}

} // namespace kimg
