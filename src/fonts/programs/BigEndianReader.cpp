/*
 * Walks a byte span with a position and a failure flag that the read methods share. Integer reads
 * go through UN, and UN, Bytes and Skip ask Need for room before they move the position.
 */
#include "BigEndianReader.h"

namespace kestrel::fontprograms {

// Failure is sticky: once ok_ is false, even a read that would fit is refused and the position
// stays put.
bool BigEndianReader::Need(size_t length) {
    if (ok_ && bytes_.Contains(position_, length)) {
        return true;
    }
    ok_ = false;
    return false;
}

uint8_t BigEndianReader::U8() {
    return static_cast<uint8_t>(UN(1));
}

uint16_t BigEndianReader::U16() {
    return static_cast<uint16_t>(UN(2));
}

uint32_t BigEndianReader::U32() {
    return UN(4);
}

uint32_t BigEndianReader::UN(unsigned byteCount) {
    if (byteCount < 1 || byteCount > 4) {
        ok_ = false;
        return 0;
    }
    if (!Need(byteCount)) {
        return 0;
    }
    uint32_t value = 0;
    for (unsigned i = 0; i < byteCount; ++i) {
        value = (value << 8) | bytes_.data[position_ + i];
    }
    position_ += byteCount;
    return value;
}

ByteSpan BigEndianReader::Bytes(size_t length) {
    if (!Need(length)) {
        return ByteSpan();
    }
    ByteSpan part = bytes_.Sub(position_, length);
    position_ += length;
    return part;
}

void BigEndianReader::Skip(size_t length) {
    if (Need(length)) {
        position_ += length;
    }
}

// Seeking to the very end is allowed. A valid seek does not clear an earlier failure.
void BigEndianReader::Seek(size_t position) {
    if (position > bytes_.size) {
        ok_ = false;
        return;
    }
    position_ = position;
}

} // namespace kestrel::fontprograms
