// Structural similarity of two pages' luma (Gaussian window of 11 pixels, sigma 1.5, the usual constants).
#pragma once

#include "NetpbmImage.h"

// Mean SSIM over the area both pictures cover (renderings may differ by a pixel in size).
double MeanSsim(const NetpbmImage& a, const NetpbmImage& b);
