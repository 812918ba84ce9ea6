/*
 * Wraps Nettle's MD5 functions so that input can be fed through chained Update calls and collected
 * with Digest.
 */
#include "engine/encryption/Md5.h"

namespace kestrel {

Md5Hasher::Md5Hasher() {
    md5_init(&context_);
}

Md5Hasher& Md5Hasher::Update(const std::string& bytes) {
    return Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Md5Hasher& Md5Hasher::Update(const uint8_t* bytes, size_t length) {
    md5_update(&context_, length, bytes);
    return *this;
}

std::string Md5Hasher::Digest() {
    std::string digest(kDigestSize, '\0');
    // Nettle's md5_digest also reinitialises the context, which makes the hasher reusable.
    md5_digest(&context_, kDigestSize, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

std::string Md5(const std::string& bytes) {
    return Md5Hasher().Update(bytes).Digest();
}

} // namespace kestrel
