// Finds the pixels that stand out from the local paper: dark ink on light paper and light ink on
// dark bands alike, since the distance to the local dominant colour does not care about the sign.
#pragma once

#include "BackgroundGrid.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

namespace colourclustering {

StrokeRuns FindStrokeCandidates(const ScanImage& scan, const BackgroundGrid& grid);

} // namespace colourclustering
