#pragma once

#include <string>

#include "engine/encryption/EncryptionStream.h"
#include "engine/encryption/Rc4.h"

namespace kestrel {

// RC4 with one object key over the whole stream; RC4 holds nothing back, so Finish has nothing to add.
class Rc4EncryptionStream : public EncryptionStream {
public:
    // target must outlive this stream.
    Rc4EncryptionStream(IByteWriterWithPosition& target, const std::string& objectKey);

    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;
    bool Finish() override;

private:
    IByteWriterWithPosition& target_;
    Rc4Cipher cipher_;
    bool failed_ = false;
};

} // namespace kestrel
