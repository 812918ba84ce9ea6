#pragma once

#include "core/JpegMarkers.h"

namespace kimg {

struct Dpi {
    double x = 0, y = 0;
};

// JFIF density when it has a unit, else the EXIF resolution, else 0 x 0.
Dpi jpegResolution(const JpegMarkers& markers);

} // namespace kimg
