#pragma once

#include "core/Bitmap.h"

namespace kimg {

// The bitmap turned so that a picture stored with EXIF orientation 2..8 stands upright (1, 0 and
// unknown values leave it as it is). Orientations 5 to 8 swap width and height, and so the two
// resolutions. Only whole-byte depths (8, 24 and 32 bits) are turned: the depths of decoded photos.
Bitmap turnedUpright(Bitmap&& stored, int orientation);

} // namespace kimg
