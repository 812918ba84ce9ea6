#include "LayerDelivery.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace colourclustering {
namespace {

constexpr int32_t kMaskFormat = 0;

// Run indices grouped by layer, so each mask is painted from its own runs only.
std::vector<std::vector<size_t>> RunsByLayer(const StrokeRuns& runs, const RunLabels& labels,
                                             const InkClusters& clusters) {
    std::vector<std::vector<size_t>> byLayer(clusters.layers.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t layer = clusters.layerOfComponent[labels.componentOfRun[i]];
        if (layer >= 0) {
            byLayer[static_cast<size_t>(layer)].push_back(i);
        }
    }
    return byLayer;
}

void PaintMask(const InkLayer& layer, const StrokeRuns& runs, const std::vector<size_t>& runIndices,
               std::vector<uint8_t>& mask) {
    const int width = layer.right - layer.left + 1;
    const int height = layer.bottom - layer.top + 1;
    mask.assign(static_cast<size_t>(width) * height, 0);
    for (size_t i : runIndices) {
        const StrokeRun& run = runs[i];
        std::memset(&mask[static_cast<size_t>(run.y - layer.top) * width + (run.x0 - layer.left)], 1,
                    static_cast<size_t>(run.x1 - run.x0));
    }
}

} // namespace

void DeliverLayers(const LayerSink& sink, const BackgroundPicture& background, const uint8_t paperBgr[3],
                   const StrokeRuns& runs, const RunLabels& labels, const InkClusters& clusters) {
    const auto layerCount = static_cast<int32_t>(clusters.layers.size());
    ClusterImage image{};
    image.length = static_cast<int64_t>(background.bgr.size());
    image.data = background.bgr.data();
    image.width = background.width;
    image.height = background.height;
    image.stride = background.stride;
    image.format = COLORCLUSTERING_FORMAT_BGR24;
    sink.callback(sink.userData, 0, 0, paperBgr[2], paperBgr[1], paperBgr[0], &image, 1, layerCount, 0);

    const std::vector<std::vector<size_t>> byLayer = RunsByLayer(runs, labels, clusters);
    std::vector<uint8_t> mask;
    for (int32_t i = 0; i < layerCount; ++i) {
        const InkLayer& layer = clusters.layers[static_cast<size_t>(i)];
        PaintMask(layer, runs, byLayer[static_cast<size_t>(i)], mask);
        image.length = static_cast<int64_t>(mask.size());
        image.data = mask.data();
        image.width = layer.right - layer.left + 1;
        image.height = layer.bottom - layer.top + 1;
        image.stride = image.width;
        image.format = kMaskFormat;
        sink.callback(sink.userData, layer.left, layer.top, layer.red, layer.green, layer.blue, &image, 0,
                      layerCount, i + 1);
    }
}

} // namespace colourclustering
