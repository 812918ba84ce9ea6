#pragma once

#include <cstdint>
#include <string>

#include "base/IByteWriter.h"

namespace kestrel::test {

std::string FromHex(const std::string& hex);
std::string ToHex(const std::string& bytes);

// AES-128-CBC decryption written against nettle directly: the leading 16 bytes are the vector. Returns the
// plain text with its padding still attached, so tests can inspect it.
std::string DecryptAesKeepingPadding(const std::string& key, const std::string& encrypted);

// Collects everything written into memory.
class MemoryWriter : public IByteWriterWithPosition {
public:
    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Takes only the first capacity bytes, like a full disk.
class LimitedWriter : public IByteWriterWithPosition {
public:
    explicit LimitedWriter(size_t capacity) : capacity_(capacity) {}
    size_t Write(const uint8_t* bytes, size_t length) override;
    int64_t Position() const override;

private:
    size_t capacity_;
    size_t taken_ = 0;
};

} // namespace kestrel::test
