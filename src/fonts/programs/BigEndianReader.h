#pragma once

#include "FontProgramStatus.h"

namespace kestrel::fontprograms {

// Reads big-endian values from a span. A read past the end yields 0 and marks the reader failed, so a
// parser can read a whole record and test Ok() once.
class BigEndianReader {
public:
    explicit BigEndianReader(ByteSpan bytes, size_t position = 0) : bytes_(bytes), position_(position) {}

    uint8_t U8();
    uint16_t U16();
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    // An unsigned value of 1 to 4 bytes (CFF offsets).
    uint32_t UN(unsigned byteCount);
    // The next `length` bytes as a span, or an empty span (and failure) when they are not all there.
    ByteSpan Bytes(size_t length);
    void Skip(size_t length);
    void Seek(size_t position);
    // Marks the reader failed, for checks of values rather than of bounds.
    void Fail() { ok_ = false; }

    size_t Position() const { return position_; }
    size_t Remaining() const { return position_ <= bytes_.size ? bytes_.size - position_ : 0; }
    bool Ok() const { return ok_; }

private:
    bool Need(size_t length);

    ByteSpan bytes_;
    size_t position_;
    bool ok_ = true;
};

} // namespace kestrel::fontprograms
