#include "ForegroundComponents.h"

#include "ColourMath.h"
#include "DrawingColours.h"
#include "TintPieces.h"

#include <algorithm>

namespace colourclustering {
namespace {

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
            if (IsColourCore(PaperContrast(scan, grid, x, run.y), c.peakContrast)) {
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
