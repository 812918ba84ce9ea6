#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

class ImagePageWriter;

// One image page from a bitmap, written at once with the writer's compression and page size. Encoding
// failures are the result (101 for an unusable bitmap, 604 for an encoder failure); drawing, watermark
// and page-write failures are only logged, and that image then adds no page.
int CreatePageFromDIBData(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize);

} // namespace kestrel
