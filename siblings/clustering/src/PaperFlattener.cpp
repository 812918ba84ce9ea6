#include "PaperFlattener.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace colourclustering {
namespace {

// Where a background coordinate falls between two cell centres along one axis.
struct CellBlend {
    int cell = 0;     // the cell that holds the coordinate
    int near = 0;     // the centre at or before it
    int far = 0;      // the centre after it
    float weight = 0; // share of `far`
};

std::vector<CellBlend> BlendsAlong(int count, int factor, int cellSize, int cells) {
    std::vector<CellBlend> blends(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float position = (i + 0.5f) * factor;
        const float u = std::clamp(position / cellSize - 0.5f, 0.0f, static_cast<float>(cells - 1));
        CellBlend& b = blends[static_cast<size_t>(i)];
        b.cell = std::min(static_cast<int>(position) / cellSize, cells - 1);
        b.near = static_cast<int>(u);
        b.far = std::min(b.near + 1, cells - 1);
        b.weight = u - b.near;
    }
    return blends;
}

} // namespace

void FlattenPaper(const BackgroundGrid& grid, int factor, BackgroundPicture& picture) {
    const std::vector<CellBlend> across = BlendsAlong(picture.width, factor, grid.CellSize(), grid.Columns());
    const std::vector<CellBlend> down = BlendsAlong(picture.height, factor, grid.CellSize(), grid.Rows());
    std::vector<float> rowPaper(static_cast<size_t>(grid.Columns()) * 3);
    for (int by = 0; by < picture.height; ++by) {
        const CellBlend& v = down[static_cast<size_t>(by)];
        for (int c = 0; c < grid.Columns(); ++c) {
            for (int k = 0; k < 3; ++k) {
                rowPaper[static_cast<size_t>(c) * 3 + k] =
                    grid.Cell(c, v.near).bgr[k] * (1 - v.weight) + grid.Cell(c, v.far).bgr[k] * v.weight;
            }
        }
        uint8_t* pixel = &picture.bgr[static_cast<size_t>(by) * picture.stride];
        for (int bx = 0; bx < picture.width; ++bx, pixel += 3) {
            const CellBlend& u = across[static_cast<size_t>(bx)];
            const PaperCell& cell = grid.Cell(u.cell, v.cell);
            if (cell.picture) {
                continue;
            }
            // A background pixel averages factor x factor scan pixels, so its grain is that much finer;
            // the noise is measured on luma, which is quieter than a single channel.
            const float tolerance = 3.5f * std::max(cell.noise, 1.0f) / static_cast<float>(factor) + 2.0f;
            float paper[3];
            bool grain = true;
            for (int k = 0; k < 3; ++k) {
                paper[k] = rowPaper[static_cast<size_t>(u.near) * 3 + k] * (1 - u.weight) +
                           rowPaper[static_cast<size_t>(u.far) * 3 + k] * u.weight;
                grain = grain && std::fabs(pixel[k] - paper[k]) <= tolerance;
            }
            if (grain) {
                for (int k = 0; k < 3; ++k) {
                    pixel[k] = static_cast<uint8_t>(paper[k] + 0.5f);
                }
            }
        }
    }
}

} // namespace colourclustering
