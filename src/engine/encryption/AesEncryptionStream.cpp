#include "engine/encryption/AesEncryptionStream.h"

namespace kestrel {

AesEncryptionStream::AesEncryptionStream(IByteWriterWithPosition& target, const std::string& objectKey,
                                         const std::string& initialisationVector)
    : target_(target), encryptor_(objectKey, initialisationVector),
      initialisationVector_(initialisationVector) {}

AesEncryptionStream::~AesEncryptionStream() {
    Finish();
}

size_t AesEncryptionStream::Write(const uint8_t* bytes, size_t length) {
    if (finished_ || failed_) {
        return 0;
    }
    // Bytes short of a block wait inside the encryptor; they count as taken.
    return Pass(encryptor_.Update(bytes, length)) ? length : 0;
}

int64_t AesEncryptionStream::Position() const {
    return target_.Position();
}

bool AesEncryptionStream::Finish() {
    if (!finished_) {
        finished_ = true;
        if (!failed_) {
            Pass(encryptor_.Finish());
        }
    }
    return !failed_;
}

bool AesEncryptionStream::Pass(const std::string& cipherText) {
    // The vector goes out with the first cipher text, at the latest with the padding block.
    const std::string bytes = vectorWritten_ ? cipherText : initialisationVector_ + cipherText;
    vectorWritten_ = true;
    if (!bytes.empty()) {
        failed_ = target_.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != bytes.size();
    }
    return !failed_;
}

} // namespace kestrel
