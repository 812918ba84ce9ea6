// Groups the ink components by colour: each group becomes one one-colour foreground layer.
#pragma once

#include "CompressorSettings.h"
#include "ForegroundComponents.h"

#include <cstdint>
#include <vector>

namespace colourclustering {

struct InkLayer {
    uint8_t red = 0, green = 0, blue = 0;
    int64_t area = 0;
};

struct InkClusters {
    std::vector<InkLayer> layers;          // largest first
    std::vector<int32_t> layerOfComponent; // -1 for components that are not ink
};

InkClusters ClusterInk(const std::vector<StrokeComponent>& components, const CompressorSettings& settings);

} // namespace colourclustering
