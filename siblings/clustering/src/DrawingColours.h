// A mask paints one colour. A drawing whose lines of different colours touch (the curves and axes of
// a chart) is one component, and one colour for all of it would be wrong for every line; it stays in
// the background, which keeps each line's colour. Only components with a long side are looked at:
// letters and words are one colour.
#pragma once

#include "BackgroundGrid.h"
#include "ComponentLabeler.h"
#include "CompressorSettings.h"
#include "ForegroundComponents.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <vector>

namespace colourclustering {

void DropManyColouredDrawings(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                              const RunLabels& labels, const CompressorSettings& settings,
                              std::vector<StrokeComponent>& components);

} // namespace colourclustering
