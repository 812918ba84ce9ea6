// What lies around a stroke component: ink on paper (or on a tint) has one flat colour beside it, a
// piece of a picture has more picture beside it.
#pragma once

#include "ComponentLabeler.h"
#include "ForegroundComponents.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <vector>

namespace colourclustering {

// Sets each component's `surround` and `surroundColour` (components of at least `minimumArea` pixels)
// from the pixels `margin` pixels beyond the ends of its runs, left and right: their median colour,
// leaving out those on other strokes (neighbouring letters), and the share of them that lie on other
// strokes or within `tolerance` (detection distance) of that colour; the rest is continuous tone.
// Pixels outside the scan are left out; a component with none keeps 1.
void MeasureSurrounds(const ScanImage& scan, const StrokeRuns& runs, const RunLabels& labels, int margin,
                      int tolerance, int minimumArea, std::vector<StrokeComponent>& components);

} // namespace colourclustering
