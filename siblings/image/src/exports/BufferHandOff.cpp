/*
 * Hands a byte vector over to the caller's memory, writing the out-values only after allocation
 * and copying succeed, so a failed check leaves them untouched.
 */
#include "exports/BufferHandOff.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {

void handOff(const std::vector<uint8_t>& bytes, KimgAllocator allocator, void** outBuffer, size_t* outSize) {
    require(allocator != nullptr && outBuffer != nullptr && outSize != nullptr, Status::argument);
    void* buffer = nullptr;
    require(allocator(&buffer, bytes.size()) == 0 && buffer != nullptr, Status::noMemory);
    std::memcpy(buffer, bytes.data(), bytes.size());
    *outBuffer = buffer;
    *outSize = bytes.size();
}

} // namespace kimg
