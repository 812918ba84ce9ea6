/*
 * Runs AES-128-CBC through Nettle on data that arrives in pieces of any length. Update encrypts
 * whole blocks and keeps the remainder in pending_, which Finish pads and encrypts. Both go
 * through EncryptBlocks, which carries the chaining state from call to call, so pieces must be fed
 * in their final order.
 */
#include "engine/encryption/AesCbcEncryptor.h"

#include <algorithm>
#include <cstring>

#include <nettle/cbc.h>

namespace kestrel {

namespace {

// Copies up to 16 bytes of a key or vector into a zero-filled block, so a short input cannot be over-read.
void CopyBlock(const std::string& bytes, uint8_t* block) {
    std::memset(block, 0, AesCbcEncryptor::kBlockSize);
    std::memcpy(block, bytes.data(), std::min(bytes.size(), AesCbcEncryptor::kBlockSize));
}

} // namespace

AesCbcEncryptor::AesCbcEncryptor(const std::string& key, const std::string& initialisationVector) {
    uint8_t keyBlock[kBlockSize];
    CopyBlock(key, keyBlock);
    aes128_set_encrypt_key(&context_, keyBlock);
    std::memset(keyBlock, 0, sizeof keyBlock);
    CopyBlock(initialisationVector, chainVector_);
}

AesCbcEncryptor::~AesCbcEncryptor() {
    // The expanded key and the unsent plain text should not linger in freed memory.
    std::memset(&context_, 0, sizeof context_);
    std::memset(pending_, 0, sizeof pending_);
}

std::string AesCbcEncryptor::Update(const uint8_t* bytes, size_t length) {
    std::string output;
    if (pendingLength_ > 0) {
        // Tops up the waiting block first. With 10 bytes held and 20 arriving, 6 complete the
        // block and the other 14 wait in turn.
        const size_t taken = std::min(length, kBlockSize - pendingLength_);
        std::memcpy(pending_ + pendingLength_, bytes, taken);
        pendingLength_ += taken;
        bytes += taken;
        length -= taken;
        if (pendingLength_ < kBlockSize) {
            return output;
        }
        output = EncryptBlocks(pending_, kBlockSize);
        pendingLength_ = 0;
    }
    // Nothing is pending at this point, so whole blocks are encrypted straight from the caller's
    // buffer.
    const size_t wholeBlocks = length - length % kBlockSize;
    output += EncryptBlocks(bytes, wholeBlocks);
    pendingLength_ = length - wholeBlocks;
    std::memcpy(pending_, bytes + wholeBlocks, pendingLength_);
    return output;
}

std::string AesCbcEncryptor::Finish() {
    // The pad value is also the pad count: 14 bytes held get two bytes of 0x02, none held get
    // sixteen of 0x10. Update never leaves a full block waiting, so the count stays between 1 and
    // 16.
    const uint8_t padding = static_cast<uint8_t>(kBlockSize - pendingLength_);
    std::memset(pending_ + pendingLength_, padding, padding);
    pendingLength_ = 0;
    return EncryptBlocks(pending_, kBlockSize);
}

std::string AesCbcEncryptor::EncryptBlocks(const uint8_t* blocks, size_t length) {
    std::string output(length, '\0');
    if (length > 0) {
        // Nettle needs a length that is a multiple of the block size, and it leaves the last
        // cipher block in chainVector_ for the next call.
        cbc_aes128_encrypt(&context_, chainVector_, length, reinterpret_cast<uint8_t*>(output.data()),
                           blocks);
    }
    return output;
}

std::string AesCbcEncryptWithVector(const std::string& key, const std::string& initialisationVector,
                                    const std::string& plain) {
    AesCbcEncryptor encryptor(key, initialisationVector);
    // The vector goes in front unencrypted because decryption needs it; with a 16-byte vector, 5
    // plain bytes become 32.
    std::string output = initialisationVector;
    output += encryptor.Update(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    output += encryptor.Finish();
    return output;
}

} // namespace kestrel
