// Scanner grain left in the background. Flat paper is snapped to one colour, but pictures, tints that
// wander and the stretches beside ink keep their pixels, grain included; on a page of mostly flat paper
// the background encoder then spends its whole budget coding that grain almost losslessly. An
// edge-keeping average (each pixel with those of its eight neighbours within the grain of it) removes
// the grain and keeps edges and shading.
#pragma once

#include "BackgroundGrid.h"
#include "BackgroundLayer.h"

namespace colourclustering {

void SmoothGrain(const BackgroundGrid& grid, int factor, BackgroundPicture& picture);

} // namespace colourclustering
