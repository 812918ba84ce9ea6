#pragma once

#include "core/ByteSpan.h"

#include <cstdint>
#include <vector>

namespace kimg {

// The number of colour components of an ICC profile's data colour space: 1 (grey), 3 (RGB) or 4 (CMYK);
// 0 for other spaces or for bytes too short to be the profile their header says.
int iccComponents(ByteSpan profile);

// The profile when it describes pictures of that many components, else nothing.
std::vector<uint8_t> profileFor(ByteSpan profile, int components);

// The APP2 "ICC_PROFILE" segments of a JPEG put together in their sequence order; empty when a chunk is
// missing or the chunks disagree on their count.
std::vector<uint8_t> joinJpegIccChunks(const std::vector<ByteSpan>& chunks);

// The profile as the APP2 segments (markers included) that carry it in a JPEG.
std::vector<uint8_t> jpegIccSegments(ByteSpan profile);

} // namespace kimg
