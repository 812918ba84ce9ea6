#include "ForegroundComponents.h"

#include "ColourMath.h"

#include <algorithm>
#include <cmath>

namespace colourclustering {
namespace {

// Blur and scanner optics lighten the rim of a stroke; its own colour is read from the pixels that
// stand out at least this share of the strongest one.
constexpr int kCoreNumerator = 3;
constexpr int kCoreDenominator = 4;
// A component wider and taller than a blob side and this full is a tint or a solid box.
constexpr int64_t kSolidNumerator = 7;
constexpr int64_t kSolidDenominator = 10;

void MeasureShape(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                  const RunLabels& labels, std::vector<StrokeComponent>& components) {
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        StrokeComponent& c = components[labels.componentOfRun[i]];
        c.area += run.x1 - run.x0;
        ++c.runs;
        c.left = std::min(c.left, run.x0);
        c.right = std::max(c.right, run.x1 - 1);
        c.top = std::min(c.top, run.y);
        c.bottom = std::max(c.bottom, run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            const PaperCell& cell = grid.CellAtPixel(x, run.y);
            c.picturePixels += cell.picture ? 1 : 0;
            const int contrast = PaperContrast(scan, grid, x, run.y);
            if (contrast > c.peakContrast) {
                c.peakContrast = contrast;
                std::copy(cell.bgr, cell.bgr + 3, c.paperBgr);
            }
        }
    }
}

void MeasureInkColour(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                      const RunLabels& labels, std::vector<StrokeComponent>& components) {
    struct CoreSums {
        uint64_t bgr[3] = {0, 0, 0};
        uint64_t count = 0;
    };
    std::vector<CoreSums> sums(components.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const StrokeComponent& c = components[labels.componentOfRun[i]];
        if (!c.ink) {
            continue;
        }
        CoreSums& s = sums[labels.componentOfRun[i]];
        const uint8_t* row = scan.Row(run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            if (PaperContrast(scan, grid, x, run.y) * kCoreDenominator >= c.peakContrast * kCoreNumerator) {
                for (int k = 0; k < 3; ++k) {
                    s.bgr[k] += row[x * 3 + k];
                }
                ++s.count;
            }
        }
    }
    for (size_t i = 0; i < components.size(); ++i) {
        for (int k = 0; k < 3 && sums[i].count > 0; ++k) {
            components[i].inkBgr[k] = static_cast<float>(sums[i].bgr[k]) / static_cast<float>(sums[i].count);
        }
    }
}

// Whether a cell sits on a tint of the colour `ink`: its paper is much nearer the ink than the paper
// the component stands out from.
bool IsTintCell(const PaperCell& cell, const YccColour& ink, const YccColour& ownPaper) {
    return YccDistance(cell.paper, ink) * 2 < YccDistance(cell.paper, ownPaper);
}

// Whether any cell within one cell of the pixels from x0 - 1 to x1 on rows y - 1 to y + 1 is a tint cell.
bool TintCellNear(const BackgroundGrid& grid, int x0, int x1, int y, const YccColour& ink,
                  const YccColour& ownPaper) {
    const int size = grid.CellSize();
    const int c0 = std::max(0, (x0 - 1) / size - 1), c1 = std::min(grid.Columns() - 1, x1 / size + 1);
    const int r0 = std::max(0, (y - 1) / size - 1), r1 = std::min(grid.Rows() - 1, (y + 1) / size + 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (IsTintCell(grid.Cell(c, r), ink, ownPaper)) {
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
            if (IsTintCell(cell, ink, ownPaper) &&
                static_cast<float>(YccDistance(colour, cell.paper)) <= cell.threshold) {
                return true;
            }
        }
    }
    return false;
}

// A letter larger than a grid cell sits partly on cells whose paper is its own colour: there it is
// background, and only its pieces on the surrounding paper come out as components. The same happens
// the other way round to the paper seen through its counters. Such a piece runs on, without an edge,
// into a tint of its own colour; painted as a mask beside the background's part it would leave
// seams, so the whole shape stays in the background.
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
            ToYcc(static_cast<int>(c.inkBgr[0] + 0.5f), static_cast<int>(c.inkBgr[1] + 0.5f),
                  static_cast<int>(c.inkBgr[2] + 0.5f));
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

// A mask paints one colour. A drawing whose lines of different colours touch (the curves and axes of
// a chart) is one component, and one colour for all of it would be wrong for every line; it stays in
// the background, which keeps each line's colour. Only components with a long side are looked at:
// letters and words are one colour.
void DropManyColouredDrawings(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                              const RunLabels& labels, const CompressorSettings& settings,
                              std::vector<StrokeComponent>& components) {
    auto isDrawing = [&](const StrokeComponent& c) {
        return c.ink && std::max(c.right - c.left, c.bottom - c.top) >= settings.lineArtSide;
    };
    std::vector<size_t> drawings;
    for (size_t i = 0; i < components.size(); ++i) {
        if (isDrawing(components[i])) {
            drawings.push_back(i);
        }
    }
    if (drawings.empty()) {
        return;
    }
    struct Spread {
        LabColour ink;
        double sum = 0;
        int64_t count = 0;
    };
    std::vector<Spread> spreads(components.size());
    for (const size_t i : drawings) {
        const StrokeComponent& c = components[i];
        spreads[i].ink = ToLab(c.inkBgr[2], c.inkBgr[1], c.inkBgr[0]);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const StrokeComponent& c = components[labels.componentOfRun[i]];
        if (!isDrawing(c)) {
            continue;
        }
        Spread& spread = spreads[labels.componentOfRun[i]];
        const uint8_t* row = scan.Row(run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            if (PaperContrast(scan, grid, x, run.y) * kCoreDenominator >= c.peakContrast * kCoreNumerator) {
                const uint8_t* p = row + x * 3;
                spread.sum += std::sqrt(LabDistanceSquared(ToLab(p[2], p[1], p[0]), spread.ink));
                ++spread.count;
            }
        }
    }
    for (const size_t i : drawings) {
        if (spreads[i].count > 0 &&
            spreads[i].sum > settings.mergeDistance * static_cast<double>(spreads[i].count)) {
            components[i].ink = false;
        }
    }
}

bool IsInk(const StrokeComponent& c, const CompressorSettings& settings) {
    if (c.area < settings.minimumStrokeArea || c.picturePixels * 2 >= c.area) {
        return false;
    }
    const int64_t width = c.right - c.left + 1;
    const int64_t height = c.bottom - c.top + 1;
    const bool solid = c.area * kSolidDenominator >= width * height * kSolidNumerator;
    return !(solid && width > settings.solidBlobSide && height > settings.solidBlobSide);
}

} // namespace

std::vector<StrokeComponent> AnalyseComponents(const ScanImage& scan, const BackgroundGrid& grid,
                                               const StrokeRuns& runs, const RunLabels& labels,
                                               const CompressorSettings& settings) {
    std::vector<StrokeComponent> components(static_cast<size_t>(labels.componentCount));
    MeasureShape(scan, grid, runs, labels, components);
    for (StrokeComponent& c : components) {
        c.ink = IsInk(c, settings);
    }
    MeasureInkColour(scan, grid, runs, labels, components);
    DropPiecesOfTints(scan, grid, runs, labels, 2 * settings.rimWidth, components);
    DropManyColouredDrawings(scan, grid, runs, labels, settings, components);
    return components;
}

} // namespace colourclustering
