// Hands the finished layers to the caller's callback: the background first, then one mask per ink
// colour, each cropped to the box of its strokes.
#pragma once

#include "BackgroundLayer.h"
#include "ComponentLabeler.h"
#include "InkClusterer.h"
#include "StrokeRuns.h"
#include "colourclustering.h"

namespace colourclustering {

struct LayerSink {
    ColorClusterCallback callback = nullptr;
    void* userData = nullptr;
};

void DeliverLayers(const LayerSink& sink, const BackgroundPicture& background, const uint8_t paperBgr[3],
                   const StrokeRuns& runs, const RunLabels& labels, const InkClusters& clusters);

} // namespace colourclustering
