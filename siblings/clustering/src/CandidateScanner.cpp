#include "CandidateScanner.h"

#include "ColourMath.h"

#include <algorithm>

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

class RowScanner {
public:
    RowScanner(const ScanImage& scan, const BackgroundGrid& grid, int y) : scan_(scan), grid_(grid), y_(y) {
        rows_ = NeighbourOnAxis(y, grid.CellSize(), grid.Rows());
    }

    void Scan(StrokeRuns& runs) {
        const uint8_t* bgr = scan_.Row(y_);
        int runStart = -1;
        for (int x = 0; x < scan_.width; ++x) {
            const bool candidate = IsCandidate(x, bgr + x * 3);
            if (candidate && runStart < 0) {
                runStart = x;
            } else if (!candidate && runStart >= 0) {
                runs.push_back({y_, runStart, x});
                runStart = -1;
            }
        }
        if (runStart >= 0) {
            runs.push_back({y_, runStart, scan_.width});
        }
    }

private:
    bool IsCandidate(int x, const uint8_t* pixel) const {
        const int column = std::min(x / grid_.CellSize(), grid_.Columns() - 1);
        const YccColour colour = ToYcc(pixel[0], pixel[1], pixel[2]);
        const PaperCell& own = grid_.Cell(column, rows_.cell);
        const int ownDistance = YccDistance(colour, own.paper);
        if (ownDistance <= grid_.LowestNearbyThreshold(column, rows_.cell)) {
            return false;
        }
        const AxisNeighbour columns = NeighbourOnAxis(x, grid_.CellSize(), grid_.Columns());
        const PaperCell* corners[4] = {&own, &grid_.Cell(columns.other, rows_.cell),
                                       &grid_.Cell(column, rows_.other),
                                       &grid_.Cell(columns.other, rows_.other)};
        const float wx = columns.weight;
        const float wy = rows_.weight;
        const float threshold = (1 - wy) * ((1 - wx) * corners[0]->threshold + wx * corners[1]->threshold) +
                                wy * ((1 - wx) * corners[2]->threshold + wx * corners[3]->threshold);
        // A pixel that matches the paper of a neighbouring cell is paper too: this keeps the edges of
        // tints and bands, where the cells on either side disagree, out of the foreground.
        int distance = ownDistance;
        for (int i = 1; i < 4; ++i) {
            if (corners[i]->picture && !own.picture) {
                continue;
            }
            distance = std::min(distance, YccDistance(colour, corners[i]->paper));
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
