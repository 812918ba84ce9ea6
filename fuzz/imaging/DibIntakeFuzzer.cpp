// Hostile bitmaps through both image paths of the writer: a placed image and a page of the loop. The
// first byte picks the compression code, the rest is the DIB.
#include "FuzzDocument.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kMaxInput = 1 << 20;

int SupplyDib(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
              unsigned int) {
    const auto* input = static_cast<const std::pair<const uint8_t*, size_t>*>(userData);
    if (allocator(buffer, input->second) != 0)
        return 1;
    std::memcpy(*buffer, input->first, input->second);
    *size = input->second;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput)
        return 0;
    const int compression = data[0] % 10;
    const std::pair<const uint8_t*, size_t> dib{data + 1, size - 1};
    {
        FuzzDocument document;
        AddDIBToPage(document.Writer(), document.Page(), "{\"imageWidth\": 100, \"imageHeight\": 80}",
                     dib.first, static_cast<int>(dib.second), compression);
    }
    FuzzDocument pages("{\"compression\": 3}");
    CreatePageFromImageDIB(pages.Writer(), const_cast<std::pair<const uint8_t*, size_t>*>(&dib), 1,
                           SupplyDib);
    return 0;
}
