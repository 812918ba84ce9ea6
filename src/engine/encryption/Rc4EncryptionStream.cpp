/*
 * Encrypts bytes on their way to a target writer, with one keystream running across all Write
 * calls. A short write to the target sets a failure flag, which stops later writes and makes
 * Finish return false.
 */
#include "engine/encryption/Rc4EncryptionStream.h"

#include <algorithm>

namespace kestrel {

namespace {
constexpr size_t kChunkSize = 4096;
}

Rc4EncryptionStream::Rc4EncryptionStream(IByteWriterWithPosition& target, const std::string& objectKey)
    : target_(target), cipher_(objectKey) {}

size_t Rc4EncryptionStream::Write(const uint8_t* bytes, size_t length) {
    uint8_t chunk[kChunkSize];
    size_t written = 0;
    while (written < length && !failed_) {
        const size_t count = std::min(kChunkSize, length - written);
        // The input is const, so ciphertext goes to a local buffer; 10000 bytes pass as 4096, 4096
        // and 1808.
        cipher_.Transform(bytes + written, chunk, count);
        if (target_.Write(chunk, count) != count) {
            // The keystream has moved on; later bytes could no longer be decrypted in place.
            failed_ = true;
            break;
        }
        written += count;
    }
    return written;
}

int64_t Rc4EncryptionStream::Position() const {
    return target_.Position();
}

bool Rc4EncryptionStream::Finish() {
    return !failed_;
}

} // namespace kestrel
