/*
 * Decrypts Type 1 data in one pass with a 16-bit running key that every cipher byte feeds, so the
 * lead-in bytes must go through the cipher even though they are dropped.
 */
#include "Type1Decryption.h"

namespace kestrel::fontprograms {

std::vector<uint8_t> DecryptType1(ByteSpan cipher, uint16_t key, size_t skip) {
    constexpr uint32_t c1 = 52845;
    constexpr uint32_t c2 = 22719;
    std::vector<uint8_t> plain;
    if (cipher.size < skip) {
        return plain;
    }
    plain.reserve(cipher.size - skip);
    uint32_t r = key;
    for (size_t i = 0; i < cipher.size; ++i) {
        uint8_t c = cipher.data[i];
        uint8_t p = static_cast<uint8_t>(c ^ (r >> 8));
        r = ((c + r) * c1 + c2) & 0xFFFF;
        if (i >= skip) {
            plain.push_back(p);
        }
    }
    return plain;
}

} // namespace kestrel::fontprograms
