#include "imaging/ImageLibraryCallbacks.h"

#include "imaging/ImageInfo.h"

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

} // namespace kestrel
