#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

// What an image dictionary needs from a JPEG: the frame size and the number of colour components.
struct JPEGInformation {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Walks the marker segments up to the first frame header; nullopt when the bytes do not start with a
// JPEG start-of-image marker, a segment runs past the end, or no frame header comes before the scan.
std::optional<JPEGInformation> ReadJpegInformation(const uint8_t* bytes, size_t size);

} // namespace kestrel
