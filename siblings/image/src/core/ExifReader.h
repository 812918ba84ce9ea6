#pragma once

#include "core/ByteSpan.h"

namespace kimg {

struct ExifFacts {
    int orientation = 0;       // 1..8, 0 when absent or invalid
    double xDpi = 0, yDpi = 0; // 0 when absent
};

// Reads an APP1 "Exif" payload with libexif.
ExifFacts readExif(ByteSpan exifPayload);

} // namespace kimg
