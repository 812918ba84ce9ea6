/*
 * Passes a block of bytes to the caller's callback and throws unless it answers 0, with 1 meaning
 * out of memory.
 */
#include "core/Delivery.h"

#include "core/Error.h"

namespace kimg {

void deliver(KimgWriteCallback callback, void* userData, const uint8_t* bytes, size_t count) {
    require(callback != nullptr, Status::argument);
    const int answer = callback(userData, bytes, count);
    if (answer == 1)
        fail(Status::noMemory);
    require(answer == 0, Status::callback);
}

} // namespace kimg
