#include "core/Orientation.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {

Bitmap turnedUpright(Bitmap&& stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return std::move(stored);
    require(stored.bitCount() % 8 == 0, Status::unsupported);
    const int w = stored.width(), h = stored.height();
    const bool swapped = orientation >= 5;
    const int tableEntries = int((stored.pixelOffset() - 40) / 4);
    Bitmap upright(swapped ? h : w, swapped ? w : h, stored.bitCount(), tableEntries);
    std::memcpy(upright.dib().data() + 40, stored.dib().data() + 40, size_t(tableEntries) * 4);
    const uint32_t xPerMetre = stored.xPerMetre(), yPerMetre = stored.yPerMetre();
    upright.setResolution(swapped ? yPerMetre : xPerMetre, swapped ? xPerMetre : yPerMetre);
    const size_t step = size_t(stored.bitCount() / 8);
    for (int uy = 0; uy < upright.height(); ++uy) {
        uint8_t* out = upright.row(uy);
        for (int ux = 0; ux < upright.width(); ++ux, out += step) {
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
            std::memcpy(out, stored.row(sy) + size_t(sx) * step, step);
        }
    }
    return upright;
}

} // namespace kimg
