#pragma once

#include "kestrelimage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// Copies bytes into a buffer from the caller's allocator and stores it in the out-values.
void handOff(const std::vector<uint8_t>& bytes, KimgAllocator allocator, void** outBuffer, size_t* outSize);

} // namespace kimg
