// Removes the scanner's grain from the paper of the background: pixels that differ from the local
// paper estimate by no more than noise become that estimate. Paper then costs the background encoder
// almost nothing, while stains, tints, edges and pictures, which stand out of the noise, stay as
// they were.
#pragma once

#include "BackgroundGrid.h"
#include "BackgroundLayer.h"

#include <cstdint>
#include <vector>

namespace colourclustering {

// `samples` holds, per background pixel, how many scan pixels its value averages (0 where it was
// filled in from its surroundings).
void FlattenPaper(const BackgroundGrid& grid, int factor, const std::vector<uint8_t>& samples,
                  BackgroundPicture& picture);

} // namespace colourclustering
