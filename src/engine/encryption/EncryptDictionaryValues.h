#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// What the engine writes as the Encrypt dictionary, in key order.
struct EncryptDictionaryValues {
    int V = 0;
    int lengthBits = 0; // 0: no /Length key (40-bit keys)
    int R = 0;
    std::string O, U; // 32 raw bytes each, written as hexadecimal strings
    int32_t P = 0;
    bool aes = false; // true: the CF dictionary with StdCF (AESV2), and StmF, StrF naming it
};

} // namespace kestrel
