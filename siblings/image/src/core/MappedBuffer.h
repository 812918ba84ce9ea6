#pragma once

#include <cstddef>
#include <cstdint>

namespace kimg {

// Bytes in a private anonymous mapping of their own instead of the heap, for buffers that live next
// to decoded bitmaps. A file read for decoding is allocated just before its bitmap and freed with it;
// in the heap, files of different lengths taking turns split the hole each freed bitmap leaves, the
// next bitmap no longer fits there, and the heap keeps two bitmaps' worth of memory for good.
class MappedBuffer {
public:
    // Throws Status::noMemory when no mapping can be had.
    explicit MappedBuffer(size_t size);
    ~MappedBuffer();
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace kimg
