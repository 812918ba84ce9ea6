/*
 * Pairs malloc with free for image library buffers; a zero size takes one byte, so null means
 * failure.
 */
#include "images/ImageLibraryBuffers.h"

#include <cstdlib>

namespace kestrel {

int DecodeAllocator(void** outBuffer, size_t size) {
    if (!outBuffer)
        return -1;
    *outBuffer = std::malloc(size == 0 ? 1 : size);
    return *outBuffer ? 0 : -1;
}

void ReleaseDecodedBuffer(void* buffer) {
    std::free(buffer);
}

} // namespace kestrel
