#pragma once

#include "core/ByteSpan.h"

#include <cstdint>
#include <memory>

namespace kimg {

// CMYK samples turned into sRGB through the picture's own CMYK profile, as colour-managed readers show
// them: LittleCMS, relative colorimetric intent with black point compensation.
class CmykProfileConversion {
public:
    // How the samples hold the inks: as they are (TIFF), or as 255 - ink (JPEG keeps CMYK so).
    enum class Samples { inks, inverted };

    // Does nothing useful unless usable(): a profile that is no CMYK profile, or that LittleCMS cannot
    // read, leaves the caller to its plain conversion.
    CmykProfileConversion(ByteSpan profile, Samples samples);
    ~CmykProfileConversion();
    CmykProfileConversion(const CmykProfileConversion&) = delete;
    CmykProfileConversion& operator=(const CmykProfileConversion&) = delete;

    bool usable() const { return transform_ != nullptr; }
    // One row of width CMYK pixels into blue, green, red.
    void convertRow(const uint8_t* cmyk, uint8_t* bgr, int width) const;

private:
    void* transform_ = nullptr;
};

} // namespace kimg
