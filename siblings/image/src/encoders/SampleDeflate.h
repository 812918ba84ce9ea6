#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kimg {

struct DeflatedSamples {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// Image samples deflated in the zlib format (as TIFF's Deflate and PDF's FlateDecode read it) by
// libdeflate, in one piece: libdeflate does not stream. Throws Status::noMemory.
DeflatedSamples deflateSamples(const uint8_t* samples, size_t count);

} // namespace kimg
