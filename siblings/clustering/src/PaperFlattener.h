// Removes the scanner's grain from the paper of the background: pixels that differ from the local
// paper estimate by no more than noise become that estimate. Paper then costs the background encoder
// almost nothing, while stains, tints, edges and pictures, which stand out of the noise, stay as
// they were.
#pragma once

#include "BackgroundGrid.h"
#include "BackgroundLayer.h"

namespace colourclustering {

void FlattenPaper(const BackgroundGrid& grid, int factor, BackgroundPicture& picture);

} // namespace colourclustering
