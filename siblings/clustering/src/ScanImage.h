// The scan as the compressor works on it: top row first, 3 bytes per pixel (blue, green, red) with no
// row padding, plus its luminance plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace colourclustering {

struct ScanImage {
    int width = 0;
    int height = 0;
    int dpi = 300;
    std::vector<uint8_t> bgr;
    std::vector<uint8_t> luma;

    size_t PixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    const uint8_t* Row(int y) const { return bgr.data() + static_cast<size_t>(y) * width * 3; }
    const uint8_t* LumaRow(int y) const { return luma.data() + static_cast<size_t>(y) * width; }
};

} // namespace colourclustering
