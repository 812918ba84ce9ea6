#include "TintPieces.h"

#include "ColourMath.h"

#include <algorithm>

namespace colourclustering {
namespace {

// Whether a cell sits on a tint of the colour `ink`: its paper is much nearer the ink than the paper
// the component stands out from. The cells of a photo's continuous tone are no tint, however dark
// the photo is there (the flat inside of a large letter, which may count as picture, is one).
bool IsTintCell(const BackgroundGrid& grid, const PaperCell& cell, const YccColour& ink,
                const YccColour& ownPaper) {
    return !(cell.picture && cell.noise >= 2 * grid.PaperNoise()) &&
           YccDistance(cell.paper, ink) * 2 < YccDistance(cell.paper, ownPaper);
}

// Whether any cell within one cell of the pixels from x0 - 1 to x1 on rows y - 1 to y + 1 is a tint cell.
bool TintCellNear(const BackgroundGrid& grid, int x0, int x1, int y, const YccColour& ink,
                  const YccColour& ownPaper) {
    const int size = grid.CellSize();
    const int c0 = std::max(0, (x0 - 1) / size - 1), c1 = std::min(grid.Columns() - 1, x1 / size + 1);
    const int r0 = std::max(0, (y - 1) / size - 1), r1 = std::min(grid.Rows() - 1, (y + 1) / size + 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (IsTintCell(grid, grid.Cell(c, r), ink, ownPaper)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the pixel at x, y belongs to a tint of the colour `ink`: it matches the paper of a tint
// cell that is its own or a neighbour (the candidate scan takes either for paper).
bool IsTintOfInk(const ScanImage& scan, const BackgroundGrid& grid, int x, int y, const YccColour& ink,
                 const YccColour& ownPaper) {
    const uint8_t* p = scan.Row(y) + x * 3;
    const YccColour colour = ToYcc(p[0], p[1], p[2]);
    const int column = std::min(x / grid.CellSize(), grid.Columns() - 1);
    const int row = std::min(y / grid.CellSize(), grid.Rows() - 1);
    for (int r = std::max(0, row - 1); r <= std::min(grid.Rows() - 1, row + 1); ++r) {
        for (int c = std::max(0, column - 1); c <= std::min(grid.Columns() - 1, column + 1); ++c) {
            const PaperCell& cell = grid.Cell(c, r);
            if (IsTintCell(grid, cell, ink, ownPaper) &&
                static_cast<float>(YccDistance(colour, cell.paper)) <= cell.threshold) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void DropPiecesOfTints(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                       const RunLabels& labels, int minimumContacts,
                       std::vector<StrokeComponent>& components) {
    std::vector<int32_t> contacts(components.size(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const int32_t id = labels.componentOfRun[i];
        const StrokeComponent& c = components[static_cast<size_t>(id)];
        if (!c.ink || contacts[static_cast<size_t>(id)] >= minimumContacts) {
            continue;
        }
        const YccColour ink =
            ToYcc(static_cast<int>(c.coreBgr[0] + 0.5f), static_cast<int>(c.coreBgr[1] + 0.5f),
                  static_cast<int>(c.coreBgr[2] + 0.5f));
        const YccColour paper = ToYcc(c.paperBgr[0], c.paperBgr[1], c.paperBgr[2]);
        if (!TintCellNear(grid, run.x0, run.x1, run.y, ink, paper)) {
            continue; // the common case: text on paper, with no tint of its colour around
        }
        int32_t& count = contacts[static_cast<size_t>(id)];
        auto probe = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < scan.width && y < scan.height &&
                IsTintOfInk(scan, grid, x, y, ink, paper)) {
                ++count;
            }
        };
        probe(run.x0 - 1, run.y);
        probe(run.x1, run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            probe(x, run.y - 1);
            probe(x, run.y + 1);
        }
    }
    for (size_t i = 0; i < components.size(); ++i) {
        if (contacts[i] >= minimumContacts) {
            components[i].ink = false;
        }
    }
}

} // namespace colourclustering
