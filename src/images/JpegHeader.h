#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

// What an image dictionary needs from a JPEG: the frame size, the number of colour components and the
// ICC profile its APP2 segments carry (empty when none, or when a chunk of it is missing).
struct JPEGInformation {
    int width = 0;
    int height = 0;
    int components = 0;
    std::string iccProfile;
};

// The image library's reading of the headers up to the first scan; nullopt when the bytes do not start
// with a JPEG start-of-image marker, or no frame header comes before the scan. A segment that runs past
// the end ends the headers there.
std::optional<JPEGInformation> ReadJpegInformation(const uint8_t* bytes, size_t size);

} // namespace kestrel
