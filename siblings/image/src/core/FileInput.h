#pragma once

#include "core/ByteInput.h"
#include "core/MappedBuffer.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace kimg {

// A file read front to back through a buffer of its own: its first bytes can be looked at before the
// reader decides whether to take the file in one pass or whole.
class FileInput : public ByteInput {
public:
    // Status::io when the file cannot be opened or its size told.
    explicit FileInput(const char* path);

    int peek() override;
    void read(uint8_t* into, size_t count) override;
    size_t remaining() const override { return size_ - taken_; }

    // Up to count of the next bytes, without taking them.
    ByteSpan ahead(size_t count);
    // Everything left, in one buffer (Status::tooLarge beyond the decoders' file limit).
    std::unique_ptr<MappedBuffer> readRest();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Tops the buffer up to count bytes or the end of the file.
    void fill(size_t count);

    std::unique_ptr<std::FILE, Closer> file_;
    size_t size_ = 0, taken_ = 0;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0; // the first byte of buffer_ not taken yet
};

} // namespace kimg
