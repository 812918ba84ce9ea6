#include "PaperFlattener.h"

#include <algorithm>
#include <array>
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

// Cell estimates of one paper or tint wander by a level or two (ink nearby pulls them down);
// interpolated, they would leave a faint dither over the whole page that the background encoder spends
// most of its bytes on. Neighbouring cells whose estimates stay within a few levels of the first cell
// of their region share the region's mean, so the paper is one flat colour; a real gradient still
// shows, as steps too small to see.
std::vector<std::array<float, 3>> JoinPaperRegions(const BackgroundGrid& grid) {
    constexpr float kSamePaper = 3.0f;
    const int columns = grid.Columns(), rows = grid.Rows();
    std::vector<std::array<float, 3>> colours(static_cast<size_t>(columns) * rows);
    std::vector<uint8_t> joined(colours.size(), 0);
    std::vector<int> members, pending;
    for (int start = 0; start < columns * rows; ++start) {
        const PaperCell& seed = grid.Cell(start % columns, start / columns);
        if (joined[static_cast<size_t>(start)]) {
            continue;
        }
        members.clear();
        pending.assign(1, start);
        joined[static_cast<size_t>(start)] = 1;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            members.push_back(at);
            const int c = at % columns, r = at / columns;
            const int neighbours[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
            for (const auto& n : neighbours) {
                if (seed.picture || n[0] < 0 || n[1] < 0 || n[0] >= columns || n[1] >= rows) {
                    continue;
                }
                const int index = n[1] * columns + n[0];
                const PaperCell& cell = grid.Cell(n[0], n[1]);
                bool same = !joined[static_cast<size_t>(index)] && !cell.picture;
                for (int k = 0; k < 3 && same; ++k) {
                    same = std::abs(cell.bgr[k] - seed.bgr[k]) <= kSamePaper;
                }
                if (same) {
                    joined[static_cast<size_t>(index)] = 1;
                    pending.push_back(index);
                }
            }
        }
        std::array<float, 3> mean{};
        for (const int m : members) {
            for (int k = 0; k < 3; ++k) {
                mean[k] += grid.Cell(m % columns, m / columns).bgr[k];
            }
        }
        for (float& channel : mean) {
            channel = std::round(channel / static_cast<float>(members.size()));
        }
        for (const int m : members) {
            colours[static_cast<size_t>(m)] = mean;
        }
    }
    return colours;
}

bool SameColour(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A lone pixel that stands out of flat paper is a grain outlier that got past the tolerance (or a
// speck too small for a layer). Left alone, each one costs the wavelet coder as much as a
// short word of text would, and hundreds of them remain on a page.
void DropIsolatedGrain(const std::vector<uint8_t>& flat, BackgroundPicture& picture) {
    for (int y = 1; y + 1 < picture.height; ++y) {
        for (int x = 1; x + 1 < picture.width; ++x) {
            if (flat[static_cast<size_t>(y) * picture.width + x]) {
                continue;
            }
            const uint8_t* left = &picture.bgr[static_cast<size_t>(y) * picture.stride + (x - 1) * 3];
            bool isolated = true;
            for (int dy = -1; dy <= 1 && isolated; ++dy) {
                for (int dx = -1; dx <= 1 && isolated; ++dx) {
                    const size_t at = static_cast<size_t>(y + dy) * picture.width + x + dx;
                    const uint8_t* neighbour =
                        &picture.bgr[static_cast<size_t>(y + dy) * picture.stride + (x + dx) * 3];
                    isolated = (dx == 0 && dy == 0) || (flat[at] && SameColour(neighbour, left));
                }
            }
            if (isolated) {
                std::copy(left, left + 3, &picture.bgr[static_cast<size_t>(y) * picture.stride + x * 3]);
            }
        }
    }
}

} // namespace

void FlattenPaper(const BackgroundGrid& grid, int factor, const std::vector<uint8_t>& samples,
                  BackgroundPicture& picture) {
    const std::vector<CellBlend> across = BlendsAlong(picture.width, factor, grid.CellSize(), grid.Columns());
    const std::vector<CellBlend> down = BlendsAlong(picture.height, factor, grid.CellSize(), grid.Rows());
    const std::vector<std::array<float, 3>> cellPaper = JoinPaperRegions(grid);
    auto paperOf = [&](int column, int row) -> const std::array<float, 3>& {
        return cellPaper[static_cast<size_t>(row) * grid.Columns() + column];
    };
    std::vector<float> rowPaper(static_cast<size_t>(grid.Columns()) * 3);
    std::vector<uint8_t> flat(static_cast<size_t>(picture.width) * picture.height, 0);
    for (int by = 0; by < picture.height; ++by) {
        const CellBlend& v = down[static_cast<size_t>(by)];
        for (int c = 0; c < grid.Columns(); ++c) {
            for (int k = 0; k < 3; ++k) {
                rowPaper[static_cast<size_t>(c) * 3 + k] =
                    paperOf(c, v.near)[k] * (1 - v.weight) + paperOf(c, v.far)[k] * v.weight;
            }
        }
        uint8_t* pixel = &picture.bgr[static_cast<size_t>(by) * picture.stride];
        for (int bx = 0; bx < picture.width; ++bx, pixel += 3) {
            const CellBlend& u = across[static_cast<size_t>(bx)];
            const PaperCell& cell = grid.Cell(u.cell, v.cell);
            if (cell.picture) {
                continue;
            }
            // A background pixel averages up to factor x factor scan pixels, so its grain is finer by
            // the square root of their number; beside ink, where most of a block is covered, it
            // averages only a few and keeps nearly the full grain. Filled-in pixels are as smooth as a
            // full block. The noise is measured on luma, which is quieter than a single channel.
            const int averaged = samples[static_cast<size_t>(by) * picture.width + bx];
            const float spread =
                averaged > 0 ? std::sqrt(static_cast<float>(averaged)) : static_cast<float>(factor);
            const float tolerance = 3.5f * std::max(cell.noise, 1.0f) / spread + 2.0f;
            float paper[3];
            for (int k = 0; k < 3; ++k) {
                paper[k] = rowPaper[static_cast<size_t>(u.near) * 3 + k] * (1 - u.weight) +
                           rowPaper[static_cast<size_t>(u.far) * 3 + k] * u.weight;
            }
            bool grain = true;
            for (int k = 0; k < 3; ++k) {
                grain = grain && std::fabs(pixel[k] - paper[k]) <= tolerance;
            }
            if (grain) {
                for (int k = 0; k < 3; ++k) {
                    pixel[k] = static_cast<uint8_t>(paper[k] + 0.5f);
                }
                flat[static_cast<size_t>(by) * picture.width + bx] = 1;
            }
        }
    }
    DropIsolatedGrain(flat, picture);
}

} // namespace colourclustering
