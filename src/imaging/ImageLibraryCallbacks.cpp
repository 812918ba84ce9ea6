/*
 * Copies the image library's encoded output into an ImageInfo and turns a failed allocation into a
 * return code.
 */
#include "imaging/ImageLibraryCallbacks.h"

#include "imaging/ImageInfo.h"

#include <kestrelimage.h>

#include <new>

namespace kestrel {

int EncodedDataWriter(void* userData, const unsigned char* bytes, size_t count) {
    if (!userData || (!bytes && count > 0))
        return KIMG_ERR_NO_MEMORY;
    std::vector<uint8_t>& target = static_cast<ImageInfo*>(userData)->encodedData;
    try {
        // assign replaces the earlier contents, so a second call overwrites rather than appends.
        target.assign(bytes, bytes + count);
        return KIMG_OK;
    } catch (const std::bad_alloc&) {
        target.clear();
        return KIMG_ERR_NO_MEMORY;
    }
}

} // namespace kestrel
