#include "BackgroundGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace colourclustering {
namespace {

constexpr int kBins = 64;          // luma histogram of a cell, 4 levels per bin
constexpr int kModeTolerance = 16; // luma distance still counted as the dominant colour
constexpr float kReliableCoverage = 0.35f;
constexpr float kMixedCoverage = 0.25f; // no colour dominates: continuous tone
constexpr int kPictureStep = 20;        // paper colours of neighbouring cells this far apart are a picture
constexpr float kContrastRange = 128.0f;

int ModeLuma(const uint16_t* histogram) {
    int best = 0;
    int bestCount = -1;
    for (int i = 0; i < kBins; ++i) {
        const int count =
            2 * histogram[i] + (i > 0 ? histogram[i - 1] : 0) + (i + 1 < kBins ? histogram[i + 1] : 0);
        if (count > bestCount) {
            bestCount = count;
            best = i;
        }
    }
    return best * 4 + 2;
}

struct ModeSums {
    uint64_t b = 0, g = 0, r = 0, y = 0, y2 = 0;
    uint32_t count = 0;
};

PaperCell CellFromSums(const ModeSums& mode, int modeLuma, int pixels) {
    PaperCell cell;
    if (mode.count == 0) {
        cell.bgr[0] = cell.bgr[1] = cell.bgr[2] = static_cast<uint8_t>(modeLuma);
    } else {
        const uint32_t n = mode.count;
        cell.bgr[0] = static_cast<uint8_t>((mode.b + n / 2) / n);
        cell.bgr[1] = static_cast<uint8_t>((mode.g + n / 2) / n);
        cell.bgr[2] = static_cast<uint8_t>((mode.r + n / 2) / n);
        const double mean = static_cast<double>(mode.y) / n;
        cell.noise =
            static_cast<float>(std::sqrt(std::max(0.0, static_cast<double>(mode.y2) / n - mean * mean)));
    }
    cell.paper = ToYcc(cell.bgr[0], cell.bgr[1], cell.bgr[2]);
    cell.coverage = static_cast<float>(mode.count) / static_cast<float>(pixels);
    return cell;
}

} // namespace

struct BackgroundGrid::CellSums {
    uint64_t y = 0;
    uint64_t y2 = 0;
    uint64_t count = 0;
};

BackgroundGrid::BackgroundGrid(const ScanImage& scan, const CompressorSettings& settings)
    : cellSize_(settings.cellSize) {
    columns_ = (scan.width + cellSize_ - 1) / cellSize_;
    rows_ = (scan.height + cellSize_ - 1) / cellSize_;
    cells_.resize(static_cast<size_t>(columns_) * rows_);
    std::vector<CellSums> sums(cells_.size());
    for (int row = 0; row < rows_; ++row) {
        MeasureCellRow(scan, row, sums);
    }
    FillUnreliableCells();
    MarkPictureCells();
    SetThresholds(sums, settings);
    FindDominantPaper();
}

void BackgroundGrid::MeasureCellRow(const ScanImage& scan, int row, std::vector<CellSums>& sums) {
    const int y0 = row * cellSize_;
    const int y1 = std::min(scan.height, y0 + cellSize_);
    std::vector<uint16_t> histograms(static_cast<size_t>(columns_) * kBins, 0);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* luma = scan.LumaRow(y);
        for (int column = 0; column < columns_; ++column) {
            const int x1 = std::min(scan.width, (column + 1) * cellSize_);
            uint16_t* histogram = &histograms[static_cast<size_t>(column) * kBins];
            CellSums& cellSums = sums[static_cast<size_t>(row) * columns_ + column];
            for (int x = column * cellSize_; x < x1; ++x) {
                ++histogram[luma[x] >> 2];
                cellSums.y += luma[x];
                cellSums.y2 += static_cast<uint32_t>(luma[x]) * luma[x];
            }
            cellSums.count += x1 - column * cellSize_;
        }
    }
    for (int column = 0; column < columns_; ++column) {
        const int modeLuma = ModeLuma(&histograms[static_cast<size_t>(column) * kBins]);
        const int x0 = column * cellSize_;
        const int x1 = std::min(scan.width, x0 + cellSize_);
        ModeSums mode;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* luma = scan.LumaRow(y);
            const uint8_t* bgr = scan.Row(y);
            for (int x = x0; x < x1; ++x) {
                if (std::abs(luma[x] - modeLuma) <= kModeTolerance) {
                    mode.b += bgr[x * 3];
                    mode.g += bgr[x * 3 + 1];
                    mode.r += bgr[x * 3 + 2];
                    mode.y += luma[x];
                    mode.y2 += static_cast<uint32_t>(luma[x]) * luma[x];
                    ++mode.count;
                }
            }
        }
        MutableCell(column, row) = CellFromSums(mode, modeLuma, (x1 - x0) * (y1 - y0));
    }
}

// Cells that no colour dominates (mostly ink, or a busy picture) take the paper of their reliable
// neighbours, spreading inwards ring by ring.
void BackgroundGrid::FillUnreliableCells() {
    std::vector<uint8_t> known = ReliableCells();
    const auto unknown = static_cast<size_t>(std::count(known.begin(), known.end(), 0));
    SpreadIntoUnknownCells(std::move(known), unknown);
}

// A cell is reliable when one colour covers enough of it and that colour is not an island: when most
// neighbours agree on one paper and the cell differs from it, the cell sits inside a bold stroke or
// a heading, and its dominant colour is ink.
std::vector<uint8_t> BackgroundGrid::ReliableCells() const {
    constexpr int kConsensus = 5;
    std::vector<uint8_t> reliable(cells_.size());
    std::vector<const PaperCell*> around;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            around.clear();
            for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1); ++c) {
                    if (r != row || c != column) {
                        around.push_back(&Cell(c, r));
                    }
                }
            }
            bool island = false;
            for (const PaperCell* candidate : around) {
                const auto agreeing =
                    std::count_if(around.begin(), around.end(), [&](const PaperCell* other) {
                        return YccDistance(candidate->paper, other->paper) <= kPictureStep;
                    });
                if (agreeing >= kConsensus) {
                    island = YccDistance(Cell(column, row).paper, candidate->paper) > kPictureStep;
                    break;
                }
            }
            reliable[static_cast<size_t>(row) * columns_ + column] =
                Cell(column, row).coverage >= kReliableCoverage && !island;
        }
    }
    return reliable;
}

void BackgroundGrid::SpreadIntoUnknownCells(std::vector<uint8_t> known, size_t unknown) {
    if (unknown == cells_.size()) {
        return;
    }
    std::vector<uint8_t> next = known;
    while (unknown > 0) {
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const size_t index = static_cast<size_t>(row) * columns_ + column;
                if (known[index]) {
                    continue;
                }
                int sum[3] = {0, 0, 0};
                float noise = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int c = column + dx;
                        const int r = row + dy;
                        if (c < 0 || r < 0 || c >= columns_ || r >= rows_ ||
                            !known[static_cast<size_t>(r) * columns_ + c]) {
                            continue;
                        }
                        const PaperCell& neighbour = Cell(c, r);
                        for (int k = 0; k < 3; ++k) {
                            sum[k] += neighbour.bgr[k];
                        }
                        noise += neighbour.noise;
                        ++count;
                    }
                }
                if (count == 0) {
                    continue;
                }
                PaperCell& cell = cells_[index];
                for (int k = 0; k < 3; ++k) {
                    cell.bgr[k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
                }
                cell.paper = ToYcc(cell.bgr[0], cell.bgr[1], cell.bgr[2]);
                cell.noise = noise / count;
                next[index] = 1;
                --unknown;
            }
        }
        known = next;
    }
}

// A picture shows as cells whose dominant colours jump from cell to cell in several directions, or as
// cells without any dominant colour. A tint or a dark band changes colour only across its edge.
void BackgroundGrid::MarkPictureCells() {
    auto differs = [this](int column, int row, int c, int r) {
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_) {
            return false;
        }
        return YccDistance(Cell(column, row).paper, Cell(c, r).paper) > kPictureStep;
    };
    std::vector<uint8_t> busy(cells_.size());
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const bool left = differs(column, row, column - 1, row);
            const bool right = differs(column, row, column + 1, row);
            const bool up = differs(column, row, column, row - 1);
            const bool down = differs(column, row, column, row + 1);
            const int count = left + right + up + down;
            busy[static_cast<size_t>(row) * columns_ + column] =
                (left && right) || (up && down) || count >= 3 || Cell(column, row).coverage < kMixedCoverage;
        }
    }
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].picture = busy[i] != 0;
    }
    // A picture spans many cells: lone busy cells are dense ink or headings, not pictures.
    // Then close the gaps a smooth stretch of a picture leaves (and the smooth patches it surrounds,
    // such as calm water or sky), and widen it by two cells so that its blurred rim and its quieter
    // edges are covered as well.
    GrowPictureCells(-2);
    GrowPictureCells(4);
    GrowPictureCells(4);
    FillPictureHoles();
    GrowPictureCells(1);
    GrowPictureCells(1);
}

// Regions of cells that pictures enclose on every side, up to about a square inch, are smooth parts
// of those pictures: what stands out there is picture detail, not ink on paper.
void BackgroundGrid::FillPictureHoles() {
    constexpr size_t kLargestHole = 12 * 12; // cells are about a twelfth of an inch
    std::vector<uint8_t> seen(cells_.size(), 0);
    std::vector<size_t> stack, members;
    for (size_t start = 0; start < cells_.size(); ++start) {
        if (cells_[start].picture || seen[start]) {
            continue;
        }
        members.clear();
        bool open = false;
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t index = stack.back();
            stack.pop_back();
            members.push_back(index);
            const int column = static_cast<int>(index % columns_), row = static_cast<int>(index / columns_);
            open = open || column == 0 || row == 0 || column + 1 == columns_ || row + 1 == rows_;
            const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : steps) {
                const int c = column + d[0], r = row + d[1];
                if (c < 0 || r < 0 || c >= columns_ || r >= rows_) {
                    continue;
                }
                const size_t next = static_cast<size_t>(r) * columns_ + c;
                if (!cells_[next].picture && !seen[next]) {
                    seen[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        if (!open && members.size() <= kLargestHole) {
            for (const size_t index : members) {
                cells_[index].picture = true;
            }
        }
    }
}

// minimumNeighbours > 0: a cell becomes picture when that many of its eight neighbours are.
// minimumNeighbours < 0: a picture cell with fewer than -minimumNeighbours picture neighbours is cleared.
void BackgroundGrid::GrowPictureCells(int minimumNeighbours) {
    std::vector<uint8_t> next(cells_.size());
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = column + dx;
                    const int r = row + dy;
                    if ((dx != 0 || dy != 0) && c >= 0 && r >= 0 && c < columns_ && r < rows_) {
                        neighbours += Cell(c, r).picture ? 1 : 0;
                    }
                }
            }
            const bool picture = Cell(column, row).picture;
            next[static_cast<size_t>(row) * columns_ + column] =
                minimumNeighbours > 0 ? (picture || neighbours >= minimumNeighbours)
                                      : (picture && neighbours >= -minimumNeighbours);
        }
    }
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].picture = next[i] != 0;
    }
}

// Sauvola's rule on the paper: where the surroundings (about a quarter inch) have high contrast, as in
// text, the threshold drops towards the paper so faint strokes count; on flat paper it rises, so noise
// and stains do not. The noise floor keeps it clear of the scanner's grain.
void BackgroundGrid::SetThresholds(const std::vector<CellSums>& sums, const CompressorSettings& settings) {
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            CellSums window;
            for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1); ++c) {
                    const CellSums& s = sums[static_cast<size_t>(r) * columns_ + c];
                    window.y += s.y;
                    window.y2 += s.y2;
                    window.count += s.count;
                }
            }
            const double mean = static_cast<double>(window.y) / window.count;
            const double deviation =
                std::sqrt(std::max(0.0, static_cast<double>(window.y2) / window.count - mean * mean));
            PaperCell& cell = MutableCell(column, row);
            const float headroom = static_cast<float>(std::max(cell.paper.y, 255 - cell.paper.y));
            const float contrast = std::min(static_cast<float>(deviation), kContrastRange) / kContrastRange;
            const float sauvola = settings.sauvolaK * headroom * (1.0f - contrast);
            const float noiseFloor = settings.noiseFactor * std::max(cell.noise, 1.5f) + 6.0f;
            cell.threshold = std::max(sauvola, noiseFloor);
        }
    }
    lowestNearby_.resize(cells_.size());
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            float lowest = Cell(column, row).threshold;
            for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1); ++c) {
                    lowest = std::min(lowest, Cell(c, r).threshold);
                }
            }
            lowestNearby_[static_cast<size_t>(row) * columns_ + column] = lowest;
        }
    }
}

void BackgroundGrid::FindDominantPaper() {
    std::array<float, kBins> weights{};
    for (const PaperCell& cell : cells_) {
        weights[cell.paper.y >> 2] += cell.picture ? 0.0f : cell.coverage;
    }
    const int bin = static_cast<int>(std::max_element(weights.begin(), weights.end()) - weights.begin());
    uint64_t sum[3] = {0, 0, 0};
    uint64_t count = 0;
    for (const PaperCell& cell : cells_) {
        if ((cell.paper.y >> 2) == bin) {
            for (int k = 0; k < 3; ++k) {
                sum[k] += cell.bgr[k];
            }
            ++count;
        }
    }
    for (int k = 0; k < 3; ++k) {
        dominant_[k] = static_cast<uint8_t>(count == 0 ? 255 : (sum[k] + count / 2) / count);
    }
    // The grain of the page: the median noise of the cells on that paper.
    std::vector<float> noises;
    for (const PaperCell& cell : cells_) {
        if ((cell.paper.y >> 2) == bin && !cell.picture) {
            noises.push_back(cell.noise);
        }
    }
    if (!noises.empty()) {
        std::nth_element(noises.begin(), noises.begin() + static_cast<std::ptrdiff_t>(noises.size() / 2),
                         noises.end());
        paperNoise_ = noises[noises.size() / 2];
    }
}

} // namespace colourclustering
