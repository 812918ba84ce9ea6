#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nettle/arcfour.h>

namespace kestrel {

// RC4 keystream state; encryption and decryption are the same operation.
class Rc4Cipher {
public:
    // key: 1 to 256 bytes (the handler uses 5 to 16).
    explicit Rc4Cipher(const std::string& key);
    void Transform(const uint8_t* input, uint8_t* output, size_t length);
    std::string Transform(const std::string& input);

private:
    arcfour_ctx context_;
};

// RC4 of data with a fresh keystream from key.
std::string Rc4(const std::string& key, const std::string& data);

} // namespace kestrel
