// Horizontal runs of stroke-candidate pixels, the compact form in which the foreground travels
// through labelling, filtering and mask painting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace colourclustering {

struct StrokeRun {
    int32_t y = 0;
    int32_t x0 = 0; // first pixel
    int32_t x1 = 0; // one past the last pixel
};

// Runs in row order, and within a row from left to right.
using StrokeRuns = std::vector<StrokeRun>;

} // namespace colourclustering
