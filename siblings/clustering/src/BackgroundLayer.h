// The background layer: the scan with the ink lifted out and the holes filled from the surrounding
// paper, then reduced in resolution.
#pragma once

#include "BackgroundGrid.h"
#include "ComponentLabeler.h"
#include "CompressorSettings.h"
#include "InkClusterer.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <cstdint>
#include <vector>

namespace colourclustering {

struct BackgroundPicture {
    int width = 0;
    int height = 0;
    int stride = 0;           // bytes per row, a multiple of 4
    std::vector<uint8_t> bgr; // top row first
};

BackgroundPicture BuildBackground(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                                  const RunLabels& labels, const InkClusters& clusters,
                                  const CompressorSettings& settings);

} // namespace colourclustering
