#pragma once

#include "base/IByteWriter.h"

#include <string>

namespace kestrel {

// Appends everything to a growable in-memory buffer, which it owns or borrows.
class OutputStringBufferStream : public IByteWriterWithPosition {
public:
    OutputStringBufferStream() : buffer_(&own_) {}
    explicit OutputStringBufferStream(std::string& external) : buffer_(&external) {}
    OutputStringBufferStream(const OutputStringBufferStream&) = delete;
    OutputStringBufferStream& operator=(const OutputStringBufferStream&) = delete;

    size_t Write(const uint8_t* bytes, size_t length) override {
        buffer_->append(reinterpret_cast<const char*>(bytes), length);
        return length;
    }
    int64_t Position() const override { return static_cast<int64_t>(buffer_->size()); }

    // The bytes written so far, without a copy.
    const std::string& Bytes() const { return *buffer_; }
    std::string CopyAll() const { return *buffer_; }
    void Release() { std::string().swap(*buffer_); }

private:
    std::string own_;
    std::string* buffer_;
};

} // namespace kestrel
