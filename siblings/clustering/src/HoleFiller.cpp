/*
 * Fills holes by recursion: each level is halved until one has no holes or is a single pixel, then
 * every finer level takes its missing pixels from the filled level below it. Valid pixels of the
 * raster are never changed. The valid flags steer both directions, so they must match the pixels
 * on entry.
 */
#include "HoleFiller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace colourclustering {
namespace {

bool HasHoles(const MaskedRaster& raster) {
    return std::find(raster.valid.begin(), raster.valid.end(), 0) != raster.valid.end();
}

// Half the size; each pixel is the mean of its valid children and is valid when any child is.
MaskedRaster Reduce(const MaskedRaster& fine) {
    MaskedRaster coarse;
    // Rounding up keeps the last column or row of an odd size: a width of 5 becomes 3, and the
    // third coarse pixel has children in one column only.
    coarse.width = (fine.width + 1) / 2;
    coarse.height = (fine.height + 1) / 2;
    coarse.stride = coarse.width * 3;
    coarse.bgr.assign(static_cast<size_t>(coarse.stride) * coarse.height, 0);
    coarse.valid.assign(static_cast<size_t>(coarse.width) * coarse.height, 0);
    for (int y = 0; y < coarse.height; ++y) {
        for (int x = 0; x < coarse.width; ++x) {
            int sum[3] = {0, 0, 0};
            int count = 0;
            for (int fy = 2 * y; fy < std::min(fine.height, 2 * y + 2); ++fy) {
                for (int fx = 2 * x; fx < std::min(fine.width, 2 * x + 2); ++fx) {
                    // The colour bytes of a hole are ignored, so they may hold anything.
                    if (fine.valid[static_cast<size_t>(fy) * fine.width + fx]) {
                        const uint8_t* p = &fine.bgr[static_cast<size_t>(fy) * fine.stride + fx * 3];
                        for (int k = 0; k < 3; ++k) {
                            sum[k] += p[k];
                        }
                        ++count;
                    }
                }
            }
            if (count > 0) {
                uint8_t* q = &coarse.bgr[static_cast<size_t>(y) * coarse.stride + x * 3];
                for (int k = 0; k < 3; ++k) {
                    // Adding half the count rounds to nearest: children 10 and 11 give (21 + 1) /
                    // 2 = 11.
                    q[k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
                }
                coarse.valid[static_cast<size_t>(y) * coarse.width + x] = 1;
            }
        }
    }
    return coarse;
}

// Fills the holes of `fine` by bilinear interpolation of the (hole-free) `coarse` level.
void Expand(const MaskedRaster& coarse, MaskedRaster& fine) {
    for (int y = 0; y < fine.height; ++y) {
        // Maps pixel centres between the levels: row 3 lands at 1.25, so it blends coarse rows 1
        // and 2 with a weight of 0.25 on row 2. Row 0 would land at -0.25 and is clamped to 0.
        const float v = std::clamp((y + 0.5f) / 2.0f - 0.5f, 0.0f, static_cast<float>(coarse.height - 1));
        const int y0 = static_cast<int>(v);
        const int y1 = std::min(y0 + 1, coarse.height - 1);
        const float wy = v - y0;
        for (int x = 0; x < fine.width; ++x) {
            uint8_t& valid = fine.valid[static_cast<size_t>(y) * fine.width + x];
            if (valid) {
                continue;
            }
            const float u = std::clamp((x + 0.5f) / 2.0f - 0.5f, 0.0f, static_cast<float>(coarse.width - 1));
            const int x0 = static_cast<int>(u);
            const int x1 = std::min(x0 + 1, coarse.width - 1);
            const float wx = u - x0;
            const uint8_t* a = &coarse.bgr[static_cast<size_t>(y0) * coarse.stride + x0 * 3];
            const uint8_t* b = &coarse.bgr[static_cast<size_t>(y0) * coarse.stride + x1 * 3];
            const uint8_t* c = &coarse.bgr[static_cast<size_t>(y1) * coarse.stride + x0 * 3];
            const uint8_t* d = &coarse.bgr[static_cast<size_t>(y1) * coarse.stride + x1 * 3];
            uint8_t* out = &fine.bgr[static_cast<size_t>(y) * fine.stride + x * 3];
            for (int k = 0; k < 3; ++k) {
                const float top = a[k] + (b[k] - a[k]) * wx;
                const float bottom = c[k] + (d[k] - c[k]) * wx;
                // The blend stays between its four byte values, so the rounded result fits a byte.
                out[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * wy));
            }
            valid = 1;
        }
    }
}

} // namespace

void FillHoles(MaskedRaster& raster, const uint8_t fallbackBgr[3]) {
    // This also ends the recursion early, and an empty raster returns here.
    if (!HasHoles(raster)) {
        return;
    }
    // A hole is left at this size only when the whole raster had no valid pixel. The fallback then
    // spreads unchanged through all finer levels.
    if (raster.width == 1 && raster.height == 1) {
        std::memcpy(raster.bgr.data(), fallbackBgr, 3);
        raster.valid[0] = 1;
        return;
    }
    MaskedRaster coarse = Reduce(raster);
    // The coarse level has to be filled first, because Expand reads its neighbours without looking
    // at their valid flags.
    FillHoles(coarse, fallbackBgr);
    Expand(coarse, raster);
}

} // namespace colourclustering
