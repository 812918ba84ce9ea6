#include "imaging/ImageLibraryCallbacks.h"

#include "imaging/ImageInfo.h"

#include <cstdlib>
#include <new>

namespace kestrel {

int EncodedDataWriter(void* userData, const unsigned char* bytes, size_t count) {
    if (!userData || (!bytes && count > 0))
        return 1;
    std::vector<uint8_t>& target = static_cast<ImageInfo*>(userData)->encodedData;
    try {
        target.assign(bytes, bytes + count);
        return 0;
    } catch (const std::bad_alloc&) {
        target.clear();
        return 1;
    }
}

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
