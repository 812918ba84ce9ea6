#include "GrainSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace colourclustering {
namespace {

// Neighbours within this many grain deviations of a pixel count as the same surface.
constexpr float kGrainSpan = 4.0f;

// The grain of the page: the median noise of its paper cells (the spread of a picture cell is its
// content, not grain).
float PaperGrain(const BackgroundGrid& grid) {
    std::vector<float> noise;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Columns(); ++c) {
            if (!grid.Cell(c, r).picture) {
                noise.push_back(grid.Cell(c, r).noise);
            }
        }
    }
    if (noise.empty()) {
        return 1.0f;
    }
    const auto middle = noise.begin() + static_cast<std::ptrdiff_t>(noise.size() / 2);
    std::nth_element(noise.begin(), middle, noise.end());
    return *middle;
}

bool Same(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Whether the pixels from x - 1 to x + 1 of rows top to bottom all have the colour of `centre`: flat
// paper, which the average would leave as it is.
bool FlatAround(const BackgroundPicture& picture, const std::vector<uint8_t>& source, int x, int top,
                int bottom, const uint8_t* centre) {
    const int left = std::max(0, x - 1), right = std::min(picture.width - 1, x + 1);
    for (int ny = top; ny <= bottom; ++ny) {
        const uint8_t* row = &source[static_cast<size_t>(ny) * picture.stride];
        for (int nx = left; nx <= right; ++nx) {
            if (!Same(row + nx * 3, centre)) {
                return false;
            }
        }
    }
    return true;
}

bool Within(const uint8_t* a, const uint8_t* b, int tolerance) {
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

} // namespace

void SmoothGrain(const BackgroundGrid& grid, int factor, BackgroundPicture& picture) {
    // A background pixel averages up to factor x factor scan pixels, so its grain is that much finer;
    // the grain is measured on luma, which is quieter than a single channel.
    const int tolerance = static_cast<int>(
        std::lround(kGrainSpan * std::max(PaperGrain(grid), 1.0f) / static_cast<float>(factor) + 1.0f));
    const std::vector<uint8_t> source = picture.bgr;
    for (int y = 0; y < picture.height; ++y) {
        const int top = std::max(0, y - 1), bottom = std::min(picture.height - 1, y + 1);
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* centre = &source[static_cast<size_t>(y) * picture.stride + x * 3];
            if (FlatAround(picture, source, x, top, bottom, centre)) {
                continue;
            }
            int sums[3] = {0, 0, 0};
            int count = 0;
            for (int ny = top; ny <= bottom; ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(picture.width - 1, x + 1); ++nx) {
                    const uint8_t* n = &source[static_cast<size_t>(ny) * picture.stride + nx * 3];
                    if (Within(n, centre, tolerance)) {
                        sums[0] += n[0];
                        sums[1] += n[1];
                        sums[2] += n[2];
                        ++count;
                    }
                }
            }
            uint8_t* out = &picture.bgr[static_cast<size_t>(y) * picture.stride + x * 3];
            for (int k = 0; k < 3; ++k) {
                out[k] = static_cast<uint8_t>((sums[k] + count / 2) / count);
            }
        }
    }
}

} // namespace colourclustering
