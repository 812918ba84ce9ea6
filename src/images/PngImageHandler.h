#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// A PNG as an image XObject for image watermarks: palettes expanded to RGB, low-depth grey to 8 bits,
// 16-bit samples reduced to 8, and transparency (an alpha channel or tRNS) as a soft mask; or, where
// soft masks are not allowed (the first part of PDF/A has no transparency), flattened onto white. The
// colours keep the ICC profile of an iCCP chunk (ICCBased), but for a version 4 profile where those are
// not allowed (the first part of PDF/A again).
struct PngImage {
    ImageXObject image;
    int width = 0;
    int height = 0;
    bool hasSoftMask = false;
};

// Whether the bytes are a PNG that can be decoded (watermarks are checked when they are set).
bool IsReadablePng(const uint8_t* bytes, size_t size);

std::optional<PngImage> CreateImageXObjectFromPNGStream(ObjectsContext& objects, const uint8_t* bytes,
                                                        size_t size, bool softMaskAllowed = true,
                                                        bool iccVersion4Allowed = true);

} // namespace kestrel
