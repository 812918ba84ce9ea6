#pragma once

#include <cstddef>

namespace kestrel {

// The callbacks handed to the image library. Its bytes live only during a call, so each one copies them
// into memory this library owns; running out of memory answers 1 (or -1 for the allocator) instead of
// throwing through the library's C frames.

// userData is an ImageInfo: the bytes become its encoded data.
int EncodedDataWriter(void* userData, const unsigned char* bytes, size_t count);

} // namespace kestrel
