/*
 * Serves bytes from a span in order, checking each read against what is left before the position
 * moves.
 */
#include "core/ByteInput.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {

int MemoryInput::peek() {
    return at_ < bytes_.size ? bytes_.at(at_) : -1;
}

void MemoryInput::read(uint8_t* into, size_t count) {
    require(bytes_.has(at_, count), Status::corrupt);
    if (count > 0)
        std::memcpy(into, bytes_.data + at_, count);
    at_ += count;
}

} // namespace kimg
