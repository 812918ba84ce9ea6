#pragma once

#include "imaging/ImageInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

// A host's or a decoder's bitmap checked against its own header and brought to the form the encoders
// take: a 40-byte header, uncompressed rows; or, when a V5 header embeds an ICC profile and it is to be
// kept, a V5 header pointing to the profile after the rows. Only bitmaps that need it (larger headers,
// bit-field masks) are copied; the others are used in place.
class DibIntake {
public:
    // 0, or 101 (PDF_ERR_IMAGE_LOAD) when the header does not describe a usable bitmap within size bytes.
    int Read(const uint8_t* dib, size_t size, bool keepProfile = true);

    const uint8_t* Bytes() const { return copy_.empty() ? source_ : copy_.data(); }
    size_t Size() const { return copy_.empty() ? sourceSize_ : copy_.size(); }
    // Fills the geometry, resolution and greyness of the image into info (dib and dibSize included);
    // assumedDpi is the resolution of a bitmap that gives none.
    void Describe(ImageInfo& info, int32_t assumedDpi) const;

private:
    int Normalise(size_t tableOffset, size_t tableBytes, size_t pixelBytes, const uint8_t* profile,
                  size_t profileSize);

    const uint8_t* source_ = nullptr;
    size_t sourceSize_ = 0;
    std::vector<uint8_t> copy_;
    int32_t width_ = 0, height_ = 0;
    int bitsPerPixel_ = 0;
    uint32_t xPerMetre_ = 0, yPerMetre_ = 0;
    size_t tableEntries_ = 0;
};

// The resolution rule of the interface: dots per inch from pixels per metre, rounded; values below 72 are
// taken as 96, and a missing one makes both assumedDpi. Returns whether the resolution was assumed.
bool ResolutionFromPelsPerMetre(uint32_t xPerMetre, uint32_t yPerMetre, int32_t assumedDpi, int32_t& xDpi,
                                int32_t& yDpi);

} // namespace kestrel
