#pragma once

#include "core/ByteSpan.h"

#include <cstdint>
#include <memory>

namespace kimg {

// CMYK samples turned into sRGB through the picture's own CMYK profile, as colour-managed readers show
// them: LittleCMS, relative colorimetric intent with black point compensation.
class CmykProfileConversion {
public:
    // Does nothing useful unless usable(): a profile that is no CMYK profile, or that LittleCMS cannot
    // read, leaves the caller to its plain conversion.
    explicit CmykProfileConversion(ByteSpan profile);
    ~CmykProfileConversion();
    CmykProfileConversion(const CmykProfileConversion&) = delete;
    CmykProfileConversion& operator=(const CmykProfileConversion&) = delete;

    bool usable() const { return transform_ != nullptr; }
    // One row of width pixels stored as JPEG keeps CMYK (255 - ink in every sample) into blue, green, red.
    void convertRow(const uint8_t* cmyk, uint8_t* bgr, int width) const;

private:
    void* transform_ = nullptr;
};

} // namespace kimg
