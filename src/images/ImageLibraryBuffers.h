#pragma once

#include <cstddef>
#include <memory>

namespace kestrel {

// Buffers the image library fills for this library (decoded bitmaps, ICC profiles): its KimgAllocator,
// with -1 when there is no memory, and their release.
int DecodeAllocator(void** outBuffer, size_t size);
void ReleaseDecodedBuffer(void* buffer);

struct DecodedBufferRelease {
    void operator()(void* buffer) const { ReleaseDecodedBuffer(buffer); }
};
using DecodedBuffer = std::unique_ptr<void, DecodedBufferRelease>;

} // namespace kestrel
