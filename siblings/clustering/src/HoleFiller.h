// Fills the pixels of a picture marked invalid from their valid surroundings, smoothly and in linear
// time, by averaging down a pyramid and interpolating back up (push-pull).
#pragma once

#include <cstdint>
#include <vector>

namespace colourclustering {

struct MaskedRaster {
    int width = 0;
    int height = 0;
    int stride = 0;             // bytes per row of `bgr`
    std::vector<uint8_t> bgr;   // 3 bytes per pixel
    std::vector<uint8_t> valid; // one per pixel, width per row; 0 marks a hole
};

// Fills every hole of `raster`; a raster without any valid pixel becomes `fallbackBgr`.
void FillHoles(MaskedRaster& raster, const uint8_t fallbackBgr[3]);

} // namespace colourclustering
