#include "CandidateScanner.h"

#include "ColourMath.h"

#include <algorithm>
#include <cmath>

namespace colourclustering {
namespace {

// The grid cell whose centre is next nearest to a coordinate along one axis.
struct AxisNeighbour {
    int cell = 0;
    int other = 0;
    float weight = 0; // share of `other` in a linear blend
};

AxisNeighbour NeighbourOnAxis(int position, int cellSize, int cells) {
    AxisNeighbour n;
    n.cell = std::min(position / cellSize, cells - 1);
    const float centre = n.cell * cellSize + cellSize * 0.5f;
    const float offset = (position + 0.5f - centre) / cellSize;
    n.other = std::clamp(offset < 0 ? n.cell - 1 : n.cell + 1, 0, cells - 1);
    n.weight = n.other == n.cell ? 0.0f : std::min(0.5f, offset < 0 ? -offset : offset);
    return n;
}

// Distance from `colour` to the nearest blend of the papers `a` and `b`: what a blurred edge between
// them looks like.
int DistanceToTransition(const YccColour& colour, const YccColour& a, const YccColour& b) {
    const float dy = static_cast<float>(b.y - a.y);
    const float dcb = static_cast<float>(b.cb - a.cb);
    const float dcr = static_cast<float>(b.cr - a.cr);
    const float length = dy * dy + dcb * dcb + dcr * dcr;
    if (length <= 0) {
        return YccDistance(colour, a);
    }
    const float t = std::clamp(
        ((colour.y - a.y) * dy + (colour.cb - a.cb) * dcb + (colour.cr - a.cr) * dcr) / length, 0.0f, 1.0f);
    const YccColour blend{a.y + static_cast<int>(std::lround(t * dy)),
                          a.cb + static_cast<int>(std::lround(t * dcb)),
                          a.cr + static_cast<int>(std::lround(t * dcr))};
    return YccDistance(colour, blend);
}

class RowScanner {
public:
    RowScanner(const ScanImage& scan, const BackgroundGrid& grid, int y) : scan_(scan), grid_(grid), y_(y) {
        rows_ = NeighbourOnAxis(y, grid.CellSize(), grid.Rows());
    }

    // Cell by cell, so the paper and the lowest threshold of a cell are looked up once for its pixels.
    void Scan(StrokeRuns& runs) {
        const uint8_t* bgr = scan_.Row(y_);
        int runStart = -1;
        for (int column = 0; column < grid_.Columns(); ++column) {
            const PaperCell& own = grid_.Cell(column, rows_.cell);
            const float lowest = grid_.LowestNearbyThreshold(column, rows_.cell);
            const int x1 = column + 1 == grid_.Columns() ? scan_.width : (column + 1) * grid_.CellSize();
            for (int x = column * grid_.CellSize(); x < x1; ++x) {
                const uint8_t* pixel = bgr + x * 3;
                const YccColour colour = ToYcc(pixel[0], pixel[1], pixel[2]);
                const int ownDistance = YccDistance(colour, own.paper);
                const bool candidate = ownDistance > lowest && IsCandidate(x, column, colour, ownDistance);
                if (candidate && runStart < 0) {
                    runStart = x;
                } else if (!candidate && runStart >= 0) {
                    runs.push_back({y_, runStart, x});
                    runStart = -1;
                }
            }
        }
        if (runStart >= 0) {
            runs.push_back({y_, runStart, scan_.width});
        }
    }

private:
    // The full test for a pixel that stands out from its own cell's paper by more than the lowest
    // threshold around.
    bool IsCandidate(int x, int column, const YccColour& colour, int ownDistance) const {
        const PaperCell& own = grid_.Cell(column, rows_.cell);
        const AxisNeighbour columns = NeighbourOnAxis(x, grid_.CellSize(), grid_.Columns());
        const PaperCell* corners[4] = {&own, &grid_.Cell(columns.other, rows_.cell),
                                       &grid_.Cell(column, rows_.other),
                                       &grid_.Cell(columns.other, rows_.other)};
        const float wx = columns.weight;
        const float wy = rows_.weight;
        const float threshold = (1 - wy) * ((1 - wx) * corners[0]->threshold + wx * corners[1]->threshold) +
                                wy * ((1 - wx) * corners[2]->threshold + wx * corners[3]->threshold);
        // A pixel that matches the paper of a neighbouring cell, or lies between it and the own paper,
        // is paper too: this keeps tints and bands, and the blurred edges where the cells on either
        // side disagree, out of the foreground. Ink of the same colour as a band right beside it stays
        // in the background, which still shows it, only softer. A picture cell of continuous tone has
        // no one paper: inside pictures the blends with such a neighbour are no test, so that dark ink
        // between two dark photos stays ink (the component tests leave the photos' own pieces out); on
        // paper beside a picture they are, which keeps the picture's blurred rim out, and so are the
        // flat insides of large letters, which the grid may see as picture.
        const float toneNoise = 2 * grid_.PaperNoise();
        int distance = ownDistance;
        for (int r = std::max(0, rows_.cell - 1); r <= std::min(grid_.Rows() - 1, rows_.cell + 1); ++r) {
            for (int c = std::max(0, column - 1); c <= std::min(grid_.Columns() - 1, column + 1); ++c) {
                const PaperCell& neighbour = grid_.Cell(c, r);
                if (&neighbour != &own &&
                    !(own.picture && neighbour.picture && neighbour.noise >= toneNoise)) {
                    distance = std::min(distance, DistanceToTransition(colour, own.paper, neighbour.paper));
                }
            }
        }
        return static_cast<float>(distance) > threshold;
    }

    const ScanImage& scan_;
    const BackgroundGrid& grid_;
    int y_;
    AxisNeighbour rows_;
};

} // namespace

StrokeRuns FindStrokeCandidates(const ScanImage& scan, const BackgroundGrid& grid) {
    StrokeRuns runs;
    runs.reserve(static_cast<size_t>(scan.height) * 8);
    for (int y = 0; y < scan.height; ++y) {
        RowScanner(scan, grid, y).Scan(runs);
    }
    return runs;
}

} // namespace colourclustering
