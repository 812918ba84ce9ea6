#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

// One image on its way to a page: the bitmap's geometry, its encoded bytes and, for JPEG pass-through,
// the EXIF orientation.
struct ImageInfo {
    // Encoded bytes owned by this record, or (pass-through) the host's bytes, which are not owned.
    std::vector<uint8_t> encodedData;
    const uint8_t* borrowedData = nullptr;
    size_t borrowedSize = 0;

    // The packed DIB with a 40-byte header (not owned).
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bitsPerPixel = 0;
    int32_t xDpi = 0, yDpi = 0;
    bool resolutionAssumed = false; // the bitmap gave none
    int32_t components = 3;
    bool isGreyPalette = false;
    int32_t orientation = 0;

    const uint8_t* EncodedBytes() const { return borrowedData ? borrowedData : encodedData.data(); }
    size_t EncodedSize() const { return borrowedData ? borrowedSize : encodedData.size(); }
    bool HasEncodedData() const { return EncodedSize() > 0; }
};

} // namespace kestrel
