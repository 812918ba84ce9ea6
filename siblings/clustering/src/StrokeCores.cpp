#include "StrokeCores.h"

#include <algorithm>

namespace colourclustering {
namespace {

// Share of the strongest contrast nearby that a pixel needs to stay in the mask. A blurred edge
// crosses half the contrast where the true edge was; a little less keeps small text from thinning.
constexpr int kCoreNumerator = 9;
constexpr int kCoreDenominator = 20;
// In line art a pixel needs that share of the strongest stroke's contrast, or this share of its own
// stroke's peak when that stroke is a hairline too faint to reach it.
constexpr int kHairlineNumerator = 18;

// Contrast of every pixel of an ink run, 0 elsewhere.
std::vector<uint8_t> InkContrast(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                                 const RunLabels& labels, const InkClusters& clusters) {
    std::vector<uint8_t> contrast(scan.PixelCount(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        if (clusters.layerOfComponent[labels.componentOfRun[i]] < 0) {
            continue;
        }
        const StrokeRun& run = runs[i];
        uint8_t* row = &contrast[static_cast<size_t>(run.y) * scan.width];
        for (int x = run.x0; x < run.x1; ++x) {
            row[x] = static_cast<uint8_t>(std::min(255, PaperContrast(scan, grid, x, run.y)));
        }
    }
    return contrast;
}

int LocalPeak(const std::vector<uint8_t>& contrast, int width, int height, int x, int y, int radius) {
    int peak = 0;
    for (int r = std::max(0, y - radius); r <= std::min(height - 1, y + radius); ++r) {
        const uint8_t* row = &contrast[static_cast<size_t>(r) * width];
        for (int c = std::max(0, x - radius); c <= std::min(width - 1, x + radius); ++c) {
            peak = std::max<int>(peak, row[c]);
        }
    }
    return peak;
}

// Rules, frames and drawings: components with a long side and a sparse box. A hairline that the
// scanner blurred into a faint band three pixels wide would otherwise come out as three pixels of full
// ink, and a table of such rules as a heavy grid.
bool IsLineArt(const StrokeComponent& c, const CompressorSettings& settings) {
    const int64_t width = c.right - c.left + 1;
    const int64_t height = c.bottom - c.top + 1;
    return std::max(width, height) > settings.lineArtSide && int64_t{c.area} * 5 <= width * height;
}

} // namespace

std::vector<StrokeRuns> CutStrokeCores(const ScanImage& scan, const BackgroundGrid& grid,
                                       const StrokeRuns& runs, const RunLabels& labels,
                                       const std::vector<StrokeComponent>& components,
                                       const InkClusters& clusters, const CompressorSettings& settings) {
    const std::vector<uint8_t> contrast = InkContrast(scan, grid, runs, labels, clusters);
    std::vector<StrokeRuns> cores(clusters.layers.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t layer = clusters.layerOfComponent[labels.componentOfRun[i]];
        if (layer < 0) {
            continue;
        }
        const StrokeRun& run = runs[i];
        const uint8_t* row = &contrast[static_cast<size_t>(run.y) * scan.width];
        StrokeRuns& out = cores[static_cast<size_t>(layer)];
        const StrokeComponent& component = components[static_cast<size_t>(labels.componentOfRun[i])];
        const bool lineArt = IsLineArt(component, settings);
        int start = -1;
        for (int x = run.x0; x < run.x1; ++x) {
            const int peak = LocalPeak(contrast, scan.width, scan.height, x, run.y, settings.rimWidth);
            const int needed =
                lineArt ? std::min(component.peakContrast * kCoreNumerator, peak * kHairlineNumerator)
                        : peak * kCoreNumerator;
            const bool core = row[x] * kCoreDenominator >= needed;
            if (core && start < 0) {
                start = x;
            } else if (!core && start >= 0) {
                out.push_back({run.y, start, x});
                start = -1;
            }
        }
        if (start >= 0) {
            out.push_back({run.y, start, run.x1});
        }
    }
    return cores;
}

} // namespace colourclustering
