#pragma once

#include <string>

#include "engine/encryption/AesCbcEncryptor.h"
#include "engine/encryption/EncryptionStream.h"

namespace kestrel {

// The initialisation vector, then AES-128-CBC of the data, then the padded last block. A stream with no
// data still gets the vector and one block of padding, so readers find a well-formed encrypted stream.
class AesEncryptionStream : public EncryptionStream {
public:
    // target must outlive this stream; initialisationVector: 16 bytes.
    AesEncryptionStream(IByteWriterWithPosition& target, const std::string& objectKey,
                        const std::string& initialisationVector);
    ~AesEncryptionStream() override;
    AesEncryptionStream(const AesEncryptionStream&) = delete;
    AesEncryptionStream& operator=(const AesEncryptionStream&) = delete;

    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;
    bool Finish() override;

private:
    bool Pass(const std::string& bytes);

    IByteWriterWithPosition& target_;
    AesCbcEncryptor encryptor_;
    std::string initialisationVector_;
    bool vectorWritten_ = false;
    bool finished_ = false;
    bool failed_ = false;
};

} // namespace kestrel
