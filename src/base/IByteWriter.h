#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

// A sink for bytes. Write returns the number of bytes taken; fewer than asked means failure.
class IByteWriter {
public:
    virtual ~IByteWriter() = default;
    virtual size_t Write(const uint8_t* bytes, size_t length) = 0;
};

// A sink that also knows how many bytes it has taken so far (for a file: the offset).
class IByteWriterWithPosition : public IByteWriter {
public:
    virtual int64_t Position() const = 0;
};

} // namespace kestrel
