// A one-colour mask as the compressor hands it back: one byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace colourclustering {

// 1 = mask pixel, rows of `width` bytes top first.
struct MaskBitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    uint8_t At(int32_t x, int32_t y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
    }
};

} // namespace colourclustering
