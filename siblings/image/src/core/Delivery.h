#pragma once

#include "kestrelimage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// Hands bytes to a caller's writer or receiver and turns its answer into a status.
void deliver(KimgWriteCallback callback, void* userData, const uint8_t* bytes, size_t count);

inline void deliver(KimgWriteCallback callback, void* userData, const std::vector<uint8_t>& bytes) {
    deliver(callback, userData, bytes.data(), bytes.size());
}

} // namespace kimg
