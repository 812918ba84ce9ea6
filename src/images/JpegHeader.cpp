/*
 * Copies what the image library reads from JPEG headers into a JPEGInformation.
 */
#include "images/JpegHeader.h"

#include "images/ImageLibraryBuffers.h"

#include <kestrelimage.h>

namespace kestrel {

std::optional<JPEGInformation> ReadJpegInformation(const uint8_t* bytes, size_t size) {
    KimgJpegHeaders headers;
    void* profile = nullptr;
    size_t profileSize = 0;
    const int read = GetJPEGHeaders(bytes, size, &headers, DecodeAllocator, &profile, &profileSize);
    // Takes ownership before the status is tested, so the early return releases the buffer too.
    // The profile is copied below before this releases it.
    const DecodedBuffer owned(profile);
    if (read != KIMG_OK)
        return std::nullopt;
    JPEGInformation information;
    information.width = headers.width;
    information.height = headers.height;
    information.components = headers.components;
    information.iccProfile.assign(static_cast<const char*>(profile), profileSize);
    return information;
}

} // namespace kestrel
