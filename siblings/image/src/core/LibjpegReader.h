#pragma once

#include "core/ByteSpan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kimg {

// A JPEG decoded through libjpeg's own interface, which takes every chroma sampling (TurboJPEG's simple
// interface refuses some, such as 4:1:0).
struct LibjpegPicture {
    int width = 0, height = 0;
    int components = 0;          // 1 grey, 3 RGB, 4 CMYK as stored
    std::vector<uint8_t> pixels; // top row first, components bytes a pixel, no padding
    std::string warning;         // libjpeg's first warning (damaged or cut-short data); empty when none
};

// Decodes the whole picture. Fails with Status::corrupt and libjpeg's words when libjpeg gives up.
LibjpegPicture decodeWithLibjpeg(ByteSpan bytes);

// libjpeg's first complaint about the data, warning or error, found by decoding it at an eighth of its
// size (every coded bit is still read); empty when it decodes cleanly.
std::string libjpegComplaint(ByteSpan bytes);

} // namespace kimg
