#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nettle/aes.h>

namespace kestrel {

// AES-128 in CBC mode with PKCS#7 padding, fed piece by piece: bytes that do not yet fill a block wait
// for the next piece, and Finish pads the tail (a whole block of padding when nothing is left over), so
// the output always decrypts to exactly the bytes fed in.
class AesCbcEncryptor {
public:
    static constexpr size_t kBlockSize = 16;

    // key and initialisationVector: 16 bytes each.
    AesCbcEncryptor(const std::string& key, const std::string& initialisationVector);
    ~AesCbcEncryptor();
    AesCbcEncryptor(const AesCbcEncryptor&) = delete;
    AesCbcEncryptor& operator=(const AesCbcEncryptor&) = delete;

    // Returns the cipher text of every block completed by these bytes.
    std::string Update(const uint8_t* bytes, size_t length);
    // Returns the padded last block; call once, after the last Update.
    std::string Finish();

private:
    std::string EncryptBlocks(const uint8_t* blocks, size_t length);

    aes128_ctx context_;
    uint8_t chainVector_[kBlockSize];
    uint8_t pending_[kBlockSize];
    size_t pendingLength_ = 0;
};

// The initialisation vector followed by the padded cipher text of plain.
std::string AesCbcEncryptWithVector(const std::string& key, const std::string& initialisationVector,
                                    const std::string& plain);

} // namespace kestrel
