/*
 * Integers are appended through UN, most significant byte first, and patches overwrite bytes
 * already in the buffer without changing its size.
 */
#include "BigEndianWriter.h"

namespace kestrel::fontprograms {

void BigEndianWriter::U16(uint32_t value) {
    UN(value, 2);
}

void BigEndianWriter::U32(uint32_t value) {
    UN(value, 4);
}

// UN(0x012345, 3) appends 01 23 45; bits above the requested bytes are dropped.
void BigEndianWriter::UN(uint32_t value, unsigned byteCount) {
    for (unsigned i = byteCount; i > 0; --i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * (i - 1))));
    }
}

void BigEndianWriter::Append(ByteSpan span) {
    if (span.size != 0) {
        bytes_.insert(bytes_.end(), span.data, span.data + span.size);
    }
}

// Alignment counts from the start of the buffer.
void BigEndianWriter::PadTo4() {
    while (bytes_.size() % 4 != 0) {
        bytes_.push_back(0);
    }
}

// at() throws if the two bytes are not already written.
void BigEndianWriter::PatchU16(size_t position, uint32_t value) {
    bytes_.at(position) = static_cast<uint8_t>(value >> 8);
    bytes_.at(position + 1) = static_cast<uint8_t>(value);
}

void BigEndianWriter::PatchU32(size_t position, uint32_t value) {
    PatchU16(position, value >> 16);
    PatchU16(position + 2, value & 0xFFFF);
}

} // namespace kestrel::fontprograms
