#pragma once

#include "core/ByteSpan.h"

namespace kimg {

enum class ImageFormat {
    unknown = 0,
    bmp = 1,
    jpeg = 2,
    png = 3,
    tiff = 4,
    gif = 5,
    webp = 6,
    jpeg2000 = 7,
    pnm = 8
};

// Recognises a format by its leading signature bytes only.
ImageFormat sniffFormat(ByteSpan bytes);

} // namespace kimg
