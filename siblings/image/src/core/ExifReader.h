#pragma once

#include "core/ByteSpan.h"

namespace kimg {

struct ExifFacts {
    int orientation = 0;       // 1..8, 0 when absent or invalid
    double xDpi = 0, yDpi = 0; // 0 when absent
};

// Reads EXIF data with libexif: a JPEG's APP1 payload from "Exif\0\0" on, or the TIFF-headed block
// that PNG's eXIf chunk and WebP's EXIF chunk hold (some writers put the "Exif\0\0" there too).
ExifFacts readExif(ByteSpan exifPayload);

} // namespace kimg
