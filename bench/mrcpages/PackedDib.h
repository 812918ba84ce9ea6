// A packed DIB as the writer's bitmap interface takes it: 40-byte header, a grey colour table for
// 8-bit pictures, bottom-up rows padded to 4 bytes, resolution in pixels per metre.
#pragma once

#include "NetpbmImage.h"

#include <cstdint>
#include <vector>

// 24-bit BGR for a P6 picture, 8-bit with a 256-entry grey table for a P5 one.
std::vector<uint8_t> MakePackedDib(const NetpbmImage& image, int dpi);
