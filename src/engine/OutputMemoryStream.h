#pragma once

#include "base/IByteWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kestrel {

// A whole document in one block that grows by realloc. A large block grows in place or moves by having
// its pages remapped, so the bytes already written are neither copied nor faulted in again; a string
// that doubles copies everything into fresh pages at each step (twice the document's bytes in all).
class OutputMemoryStream : public IByteWriterWithPosition {
public:
    OutputMemoryStream() = default;
    ~OutputMemoryStream() override { std::free(data_); }
    OutputMemoryStream(const OutputMemoryStream&) = delete;
    OutputMemoryStream& operator=(const OutputMemoryStream&) = delete;

    // Out of memory throws std::bad_alloc, as a growing string would.
    size_t Write(const uint8_t* bytes, size_t length) override {
        if (length > capacity_ - size_)
            Grow(length);
        std::memcpy(data_ + size_, bytes, length);
        size_ += length;
        return length;
    }
    int64_t Position() const override { return static_cast<int64_t>(size_); }

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    void Grow(size_t length) {
        constexpr size_t kFirstBlock = 65536;
        if (length > SIZE_MAX / 2 - size_)
            throw std::bad_alloc();
        size_t capacity = capacity_ < kFirstBlock ? kFirstBlock : capacity_;
        while (capacity - size_ < length)
            capacity *= 2;
        auto* grown = static_cast<uint8_t*>(std::realloc(data_, capacity));
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace kestrel
