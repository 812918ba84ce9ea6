#pragma once

#include <vector>

namespace kimg {

class BilevelImage;

struct ComponentBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The bounding boxes of the 8-connected groups of black pixels, found from runs of black pixels.
std::vector<ComponentBox> findComponents(const BilevelImage& image);

} // namespace kimg
