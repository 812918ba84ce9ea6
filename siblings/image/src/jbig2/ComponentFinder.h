#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;

struct ComponentBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The 8-connected groups of black pixels of an image, each held as its runs of black pixels.
class Components {
public:
    struct Run {
        int y, start, end; // black pixels start..end-1 of row y
    };

    size_t size() const { return boxes_.size(); }
    const ComponentBox& box(size_t i) const { return boxes_[i]; }
    uint32_t pixels(size_t i) const { return pixels_[i]; }
    // The runs of component i, top row first.
    const Run* runsBegin(size_t i) const { return runs_.data() + first_[i]; }
    const Run* runsEnd(size_t i) const { return runs_.data() + first_[i + 1]; }
    // The component's own pixels in its box (pixels of neighbours inside the box stay white).
    BilevelImage bitmap(size_t i) const;

private:
    friend bool findComponents(const BilevelImage& image, size_t maxRuns, Components& components);

    std::vector<ComponentBox> boxes_;
    std::vector<uint32_t> pixels_;
    std::vector<Run> runs_;     // grouped by component
    std::vector<size_t> first_; // runs of component i: first_[i] .. first_[i + 1]
};

// Finds the components from the runs of black pixels, ordered by their top row, then their first run.
// Gives up and returns false once the image has more than maxRuns runs (noise and halftones).
bool findComponents(const BilevelImage& image, size_t maxRuns, Components& components);

} // namespace kimg
