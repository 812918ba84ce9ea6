// Groups stroke runs into 8-connected components.
#pragma once

#include "StrokeRuns.h"

#include <cstdint>
#include <vector>

namespace colourclustering {

struct RunLabels {
    std::vector<int32_t> componentOfRun; // one entry per run, 0..componentCount-1
    int32_t componentCount = 0;
};

RunLabels LabelComponents(const StrokeRuns& runs);

} // namespace colourclustering
