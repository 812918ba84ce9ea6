#include "ForegroundComponents.h"

#include "ColourMath.h"
#include "DrawingColours.h"
#include "StrokeSurround.h"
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

// A pixel deep inside its stroke: it and its four neighbours all stand out at least half as much as
// the stroke's strongest pixel. Only there does the scan show the ink undiluted by the paper beside it.
bool IsInterior(const ScanImage& scan, const BackgroundGrid& grid, int x, int y, int strongest) {
    if (x <= 0 || y <= 0 || x + 1 >= scan.width || y + 1 >= scan.height) {
        return false;
    }
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : offsets) {
        if (PaperContrast(scan, grid, x + d[0], y + d[1]) * 2 < strongest) {
            return false;
        }
    }
    return true;
}

// The ink colour of a component: the mean of its interior core pixels, or, for strokes too thin to
// have an interior, of its core pixels.
void MeasureInkColour(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                      const RunLabels& labels, std::vector<StrokeComponent>& components) {
    struct CoreSums {
        uint64_t bgr[3] = {0, 0, 0};
        uint64_t count = 0;
    };
    std::vector<CoreSums> cores(components.size()), interiors(components.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const StrokeComponent& c = components[labels.componentOfRun[i]];
        if (!c.ink) {
            continue;
        }
        const uint8_t* row = scan.Row(run.y);
        for (int x = run.x0; x < run.x1; ++x) {
            if (!IsColourCore(PaperContrast(scan, grid, x, run.y), c.peakContrast)) {
                continue;
            }
            CoreSums& s = IsInterior(scan, grid, x, run.y, c.peakContrast)
                              ? interiors[labels.componentOfRun[i]]
                              : cores[labels.componentOfRun[i]];
            for (int k = 0; k < 3; ++k) {
                s.bgr[k] += row[x * 3 + k];
            }
            ++s.count;
        }
    }
    for (size_t i = 0; i < components.size(); ++i) {
        const uint64_t count = cores[i].count + interiors[i].count;
        for (int k = 0; k < 3 && count > 0; ++k) {
            components[i].coreBgr[k] =
                static_cast<float>(cores[i].bgr[k] + interiors[i].bgr[k]) / static_cast<float>(count);
            components[i].inkBgr[k] = interiors[i].count > 0 ? static_cast<float>(interiors[i].bgr[k]) /
                                                                   static_cast<float>(interiors[i].count)
                                                             : components[i].coreBgr[k];
        }
    }
}

// A stroke stands out of one flat colour (paper, a tint, the smooth backdrop of a slide), with at most
// the strokes of its neighbours beside it; a piece of a picture has more of the picture beside it.
// Where the cells say picture, only a flat surround makes a component ink (a caption between photos,
// a heading on a shaded bar), and on continuous tone (grain under the component well above the
// paper's) only a flat surround of the page's paper; elsewhere, continuous tone with a surround mostly
// of picture leaves it out (a photo the cells did not see as one).
bool IsInk(const StrokeComponent& c, const BackgroundGrid& grid, const CompressorSettings& settings) {
    constexpr float kFlat = 0.8f;
    constexpr int kSamePaper = 20;
    if (c.area < settings.minimumStrokeArea) {
        return false;
    }
    const bool tone =
        grid.CellAtPixel((c.left + c.right) / 2, (c.top + c.bottom) / 2).noise >= 2 * grid.PaperNoise();
    if (c.picturePixels * 2 >= c.area) {
        const uint8_t* paper = grid.DominantPaper();
        if (c.surround < kFlat ||
            (tone && YccDistance(c.surroundColour, ToYcc(paper[0], paper[1], paper[2])) > kSamePaper)) {
            return false;
        }
    } else if (tone && c.surround < kFlat) {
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
    const int tolerance = static_cast<int>(3 * grid.PaperNoise() + 4); // beyond the grain of the paper
    MeasureSurrounds(scan, runs, labels, settings.rimWidth + 1, tolerance, settings.minimumStrokeArea,
                     components);
    for (StrokeComponent& c : components) {
        c.ink = IsInk(c, grid, settings);
    }
    MeasureInkColour(scan, grid, runs, labels, components);
    DropPiecesOfTints(scan, grid, runs, labels, 2 * settings.rimWidth, components);
    DropManyColouredDrawings(scan, grid, runs, labels, settings, components);
    return components;
}

} // namespace colourclustering
