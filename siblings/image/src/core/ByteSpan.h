/*
 * Reads bytes and 16- or 32-bit numbers of either byte order from a borrowed range; the readers
 * check no bounds, so has comes first.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace kimg {

// A read-only view of bytes owned by the caller.
struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // Subtracts instead of adding, so a huge count cannot wrap round.
    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint8_t at(size_t offset) const { return data[offset]; }
    uint16_t be16(size_t offset) const { return uint16_t(data[offset] << 8 | data[offset + 1]); }
    uint16_t le16(size_t offset) const { return uint16_t(data[offset] | data[offset + 1] << 8); }
    uint32_t be32(size_t offset) const { return uint32_t(be16(offset)) << 16 | be16(offset + 2); }
    uint32_t le32(size_t offset) const { return le16(offset) | uint32_t(le16(offset + 2)) << 16; }
};

} // namespace kimg
