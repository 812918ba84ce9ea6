/*
 * Keeps one byte vector that appends grow and patches overwrite, so a caller can write a
 * placeholder, having noted Size() as its position, and fill it in later.
 */
#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

// Appends big-endian values to a growing byte buffer, and patches values already written.
class BigEndianWriter {
public:
    void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void U16(uint32_t value);
    void U32(uint32_t value);
    void UN(uint32_t value, unsigned byteCount);
    void Append(ByteSpan span);
    void Append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    void PadTo4();

    void PatchU16(size_t position, uint32_t value);
    void PatchU32(size_t position, uint32_t value);

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Moves the buffer out, so call it last; the writer's contents should not be relied on
    // afterwards.
    std::vector<uint8_t> Release() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace kestrel::fontprograms
