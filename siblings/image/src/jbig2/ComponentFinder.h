#pragma once

#include <cstddef>
#include <vector>

namespace kimg {

class BilevelImage;

struct ComponentBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The bounding boxes of the 8-connected groups of black pixels, found from runs of black pixels.
// Gives up and returns false once the image has more than maxRuns runs (noise and halftones).
bool findComponents(const BilevelImage& image, size_t maxRuns, std::vector<ComponentBox>& boxes);

} // namespace kimg
