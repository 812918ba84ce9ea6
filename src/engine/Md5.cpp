/*
 * Computes an MD5 digest in one pass with nettle and returns it as 16 raw bytes, not as hex
 * digits.
 */
#include "engine/Md5.h"

#include <nettle/md5.h>

namespace kestrel {

std::string Md5(const std::string& bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    md5_digest(&context, MD5_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

} // namespace kestrel
