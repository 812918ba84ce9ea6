#pragma once

#include "core/Bitmap.h"

namespace kimg {

// The bitmap turned so that a picture stored with EXIF orientation 2..8 stands upright (1, 0 and
// unknown values leave it as it is). Orientations 5 to 8 swap width and height, and so the two
// resolutions. Takes every depth of a decoded picture (1, 4, 8, 24 and 32 bits) and keeps the colour
// table; the profile is embedded after the turn.
Bitmap turnedUpright(Bitmap&& stored, int orientation);

} // namespace kimg
