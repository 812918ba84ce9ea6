#include "StrokeCores.h"

#include <algorithm>

namespace colourclustering {
namespace {

// Share of a stroke's peak contrast a pixel needs to stay in the mask. A blurred edge crosses half
// the contrast where the true edge was; a little less keeps small text from thinning out.
constexpr int kCoreNumerator = 9;
constexpr int kCoreDenominator = 20;

} // namespace

std::vector<StrokeRuns> CutStrokeCores(const ScanImage& scan, const BackgroundGrid& grid,
                                       const StrokeRuns& runs, const RunLabels& labels,
                                       const std::vector<StrokeComponent>& components,
                                       const InkClusters& clusters) {
    std::vector<StrokeRuns> cores(clusters.layers.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t component = labels.componentOfRun[i];
        const int32_t layer = clusters.layerOfComponent[component];
        if (layer < 0) {
            continue;
        }
        const int cut = std::max(1, components[component].peakContrast * kCoreNumerator / kCoreDenominator);
        const StrokeRun& run = runs[i];
        StrokeRuns& out = cores[static_cast<size_t>(layer)];
        int start = -1;
        for (int x = run.x0; x < run.x1; ++x) {
            const bool core = PaperContrast(scan, grid, x, run.y) >= cut;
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
