#include "PaperFlattener.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace colourclustering {
namespace {

// The paper at a scan position, blended from the four nearest cell centres.
void PaperAt(const BackgroundGrid& grid, float x, float y, float bgr[3]) {
    const float size = static_cast<float>(grid.CellSize());
    const float u = std::clamp(x / size - 0.5f, 0.0f, static_cast<float>(grid.Columns() - 1));
    const float v = std::clamp(y / size - 0.5f, 0.0f, static_cast<float>(grid.Rows() - 1));
    const int c0 = static_cast<int>(u), r0 = static_cast<int>(v);
    const int c1 = std::min(c0 + 1, grid.Columns() - 1), r1 = std::min(r0 + 1, grid.Rows() - 1);
    const float wu = u - c0, wv = v - r0;
    for (int k = 0; k < 3; ++k) {
        const float top = grid.Cell(c0, r0).bgr[k] * (1 - wu) + grid.Cell(c1, r0).bgr[k] * wu;
        const float bottom = grid.Cell(c0, r1).bgr[k] * (1 - wu) + grid.Cell(c1, r1).bgr[k] * wu;
        bgr[k] = top * (1 - wv) + bottom * wv;
    }
}

} // namespace

void FlattenPaper(const BackgroundGrid& grid, int factor, BackgroundPicture& picture) {
    for (int by = 0; by < picture.height; ++by) {
        const float y = (by + 0.5f) * factor;
        const int row = std::min(static_cast<int>(y) / grid.CellSize(), grid.Rows() - 1);
        for (int bx = 0; bx < picture.width; ++bx) {
            const float x = (bx + 0.5f) * factor;
            const PaperCell& cell =
                grid.Cell(std::min(static_cast<int>(x) / grid.CellSize(), grid.Columns() - 1), row);
            if (cell.picture) {
                continue;
            }
            // A background pixel averages factor x factor scan pixels, so its grain is that much finer;
            // the noise is measured on luma, which is quieter than a single channel.
            const float tolerance = 3.5f * std::max(cell.noise, 1.0f) / static_cast<float>(factor) + 2.0f;
            float paper[3];
            PaperAt(grid, x, y, paper);
            uint8_t* pixel = &picture.bgr[static_cast<size_t>(by) * picture.stride + bx * 3];
            bool grain = true;
            for (int k = 0; k < 3 && grain; ++k) {
                grain = std::fabs(pixel[k] - paper[k]) <= tolerance;
            }
            if (grain) {
                for (int k = 0; k < 3; ++k) {
                    pixel[k] = static_cast<uint8_t>(std::lround(paper[k]));
                }
            }
        }
    }
}

} // namespace colourclustering
