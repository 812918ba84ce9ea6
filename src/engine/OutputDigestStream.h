#pragma once

#include "base/IByteWriter.h"
#include "engine/encryption/Md5.h"

#include <string>

namespace kestrel {

// Passes every byte on to its target and keeps the MD5 digest of all the bytes the target took, so that
// an identifier can be derived from what a document holds without keeping the document.
class OutputDigestStream : public IByteWriterWithPosition {
public:
    explicit OutputDigestStream(IByteWriterWithPosition& target) : target_(target) {}
    OutputDigestStream(const OutputDigestStream&) = delete;
    OutputDigestStream& operator=(const OutputDigestStream&) = delete;

    size_t Write(const uint8_t* bytes, size_t length) override {
        const size_t taken = target_.Write(bytes, length);
        hasher_.Update(bytes, taken);
        return taken;
    }
    int64_t Position() const override { return target_.Position(); }

    // The digest of everything written so far; writing may go on.
    std::string DigestSoFar() const {
        Md5Hasher snapshot = hasher_;
        return snapshot.Digest();
    }

private:
    IByteWriterWithPosition& target_;
    Md5Hasher hasher_;
};

} // namespace kestrel
