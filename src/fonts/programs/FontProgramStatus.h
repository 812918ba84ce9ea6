#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel::fontprograms {

// Outcome of reading or writing a font program. Every function of this library reports through it;
// none throws.
enum class FontProgramStatus {
    Ok = 0,
    Truncated,        // an offset or length points past the end of the input
    Malformed,        // the structure is inconsistent (bad counts, bad operators, loops)
    WrongFormat,      // the bytes are a font, but not of the kind the function works on
    InvalidRequest,   // face index or glyph id out of range, or a combination the format cannot take
    ResourceExceeded, // the input asks for more memory or nesting than a sane font needs
};

// Converts a number read from a font to an integer, clamping values outside the int32 range (and NaN,
// which becomes 0): a plain cast of such values is undefined behaviour.
int32_t ClampToInt32(double value);

// A short English description for log messages.
const char* DescribeStatus(FontProgramStatus status);

// A view of bytes owned by someone else; it must outlive every use.
struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;

    ByteSpan() = default;
    ByteSpan(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}

    bool Contains(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    ByteSpan Sub(size_t offset, size_t length) const { return ByteSpan(data + offset, length); }
};

} // namespace kestrel::fontprograms
