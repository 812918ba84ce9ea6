// The pixels each foreground mask finally holds. Candidate runs include the blurred rim of every
// stroke, down to the detection threshold; drawn in full ink that rim would make text bolder than it
// is. A mask keeps the pixels that reach about half of their stroke's contrast: the edge a reader
// sees. The rim is still lifted out of the background, so it turns to paper. In text the contrast is
// compared with the strongest one within the rim width, so faint stretches of a long line keep their
// core; line art is compared with its strongest stroke, so hairlines keep their weight.
#pragma once

#include "BackgroundGrid.h"
#include "ComponentLabeler.h"
#include "CompressorSettings.h"
#include "ForegroundComponents.h"
#include "InkClusterer.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <vector>

namespace colourclustering {

// One list of runs per ink layer, in row order.
std::vector<StrokeRuns> CutStrokeCores(const ScanImage& scan, const BackgroundGrid& grid,
                                       const StrokeRuns& runs, const RunLabels& labels,
                                       const std::vector<StrokeComponent>& components,
                                       const InkClusters& clusters, const CompressorSettings& settings);

} // namespace colourclustering
