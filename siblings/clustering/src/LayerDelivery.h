// Hands the finished layers to the caller's callback: the background first, then one mask per ink
// colour, each cropped to the box of its strokes.
#pragma once

#include "BackgroundLayer.h"
#include "InkClusterer.h"
#include "StrokeRuns.h"
#include "colourclustering.h"

#include <vector>

namespace colourclustering {

struct LayerSink {
    ColorClusterCallback callback = nullptr;
    void* userData = nullptr;
};

// `coresOfLayer` holds the mask runs of each layer of `clusters`, in the same order.
void DeliverLayers(const LayerSink& sink, const BackgroundPicture& background, const uint8_t paperBgr[3],
                   const InkClusters& clusters, const std::vector<StrokeRuns>& coresOfLayer);

} // namespace colourclustering
