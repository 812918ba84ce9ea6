#pragma once

#include <cstdint>

namespace kimg {

constexpr int64_t kMaxImageSide = 65535;
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// Fails with Status::tooLarge (or corrupt for empty sizes) unless width x height is an image this
// library is willing to hold in memory.
void checkImageSize(int64_t width, int64_t height);

} // namespace kimg
