#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nettle/md5.h>

namespace kestrel {

// MD5 over several pieces of bytes, as the key derivations need it.
class Md5Hasher {
public:
    static constexpr size_t kDigestSize = 16;

    Md5Hasher();
    Md5Hasher& Update(const std::string& bytes);
    Md5Hasher& Update(const uint8_t* bytes, size_t length);
    // The 16-byte digest; the hasher starts afresh afterwards.
    std::string Digest();

private:
    md5_ctx context_;
};

// The 16-byte MD5 digest of bytes (raw, not hexadecimal).
std::string Md5(const std::string& bytes);

} // namespace kestrel
