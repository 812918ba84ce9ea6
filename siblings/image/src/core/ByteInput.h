#pragma once

#include "core/ByteSpan.h"

#include <cstddef>
#include <cstdint>

namespace kimg {

// Bytes taken front to back, from memory or from a file. A decoder that reads its input in one pass
// takes this instead of the whole file, so that a large file is never held next to its decoded image.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // The next byte without taking it, or -1 at the end.
    virtual int peek() = 0;
    // Takes count bytes into `into`; Status::corrupt when fewer are left.
    virtual void read(uint8_t* into, size_t count) = 0;
    // How many bytes are left to take.
    virtual size_t remaining() const = 0;

    // Takes one byte; Status::corrupt at the end.
    uint8_t take() {
        uint8_t byte = 0;
        read(&byte, 1);
        return byte;
    }
};

class MemoryInput : public ByteInput {
public:
    explicit MemoryInput(ByteSpan bytes) : bytes_(bytes) {}

    int peek() override;
    void read(uint8_t* into, size_t count) override;
    size_t remaining() const override { return bytes_.size - at_; }

private:
    ByteSpan bytes_;
    size_t at_ = 0;
};

} // namespace kimg
