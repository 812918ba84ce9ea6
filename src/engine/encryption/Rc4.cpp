/*
 * Wraps Nettle's arcfour: a cipher object is keyed once, and each Transform call continues the
 * keystream where the previous call stopped.
 */
#include "engine/encryption/Rc4.h"

namespace kestrel {

Rc4Cipher::Rc4Cipher(const std::string& key) {
    arcfour_set_key(&context_, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
}

void Rc4Cipher::Transform(const uint8_t* input, uint8_t* output, size_t length) {
    arcfour_crypt(&context_, length, output, input);
}

std::string Rc4Cipher::Transform(const std::string& input) {
    std::string output(input.size(), '\0');
    Transform(reinterpret_cast<const uint8_t*>(input.data()), reinterpret_cast<uint8_t*>(output.data()),
              input.size());
    return output;
}

std::string Rc4(const std::string& key, const std::string& data) {
    // A temporary cipher starts from the first keystream byte, so a second call with the same key
    // restores the data.
    return Rc4Cipher(key).Transform(data);
}

} // namespace kestrel
