// A letter larger than a grid cell sits partly on cells whose paper is its own colour: there it is
// background, and only its pieces on the surrounding paper come out as components. The same happens
// the other way round to the paper seen through its counters. Such a piece runs on, without an edge,
// into a tint of its own colour; painted as a mask beside the background's part it would leave
// seams, so the whole shape stays in the background.
#pragma once

#include "BackgroundGrid.h"
#include "ComponentLabeler.h"
#include "ForegroundComponents.h"
#include "ScanImage.h"
#include "StrokeRuns.h"

#include <vector>

namespace colourclustering {

void DropPiecesOfTints(const ScanImage& scan, const BackgroundGrid& grid, const StrokeRuns& runs,
                       const RunLabels& labels, int minimumContacts,
                       std::vector<StrokeComponent>& components);

} // namespace colourclustering
