/*
 * Takes pages from mmap and returns them with munmap; size 0, which mmap refuses, maps nothing and
 * leaves the pointer null.
 */
#include "core/MappedBuffer.h"

#include "core/Error.h"

#include <sys/mman.h>

namespace kimg {

MappedBuffer::MappedBuffer(size_t size) : size_(size) {
    if (size_ == 0)
        return;
    void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    require(mapped != MAP_FAILED, Status::noMemory);
    data_ = static_cast<uint8_t*>(mapped);
}

MappedBuffer::~MappedBuffer() {
    if (data_)
        munmap(data_, size_);
}

} // namespace kimg
