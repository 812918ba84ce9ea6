/*
 * Gathers writes in memory until they no longer fit, then empties the buffer and sends whole
 * multiples of its capacity directly to the target. Position counts waiting bytes too, so callers
 * see offsets as if nothing were buffered.
 */
#include "engine/OutputBufferedStream.h"

#include <cstring>

namespace kestrel {

// A capacity of 0 becomes 1, since Write divides by it.
OutputBufferedStream::OutputBufferedStream(std::unique_ptr<IByteWriterWithPosition> target, size_t capacity)
    : target_(std::move(target)), buffer_(capacity == 0 ? 1 : capacity) {}

OutputBufferedStream::~OutputBufferedStream() {
    Flush();
}

size_t OutputBufferedStream::Write(const uint8_t* bytes, size_t length) {
    const size_t capacity = buffer_.size();
    if (length <= capacity - used_) {
        std::memcpy(buffer_.data() + used_, bytes, length);
        used_ += length;
        return length;
    }
    if (!Flush() || !target_)
        return 0;
    // With a capacity of 10, a write of 25 that does not fit sends 20 bytes directly and keeps 5.
    const size_t direct = length - length % capacity;
    const size_t written = target_->Write(bytes, direct);
    if (written != direct)
        return written;
    const size_t rest = length - direct;
    std::memcpy(buffer_.data(), bytes + direct, rest);
    used_ = rest;
    return length;
}

int64_t OutputBufferedStream::Position() const {
    return (target_ ? target_->Position() : 0) + static_cast<int64_t>(used_);
}

bool OutputBufferedStream::Flush() {
    if (used_ == 0)
        return true;
    const size_t written = target_ ? target_->Write(buffer_.data(), used_) : 0;
    const bool complete = written == used_;
    // Cleared whatever the target took, so the destructor's Flush does not send the same bytes
    // again.
    used_ = 0;
    return complete;
}

} // namespace kestrel
