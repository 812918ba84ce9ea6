#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrel {

// A TIFF opened read-only over bytes in memory; libtiff's messages go to the trace log. The bytes must
// outlive the reader.
class TiffMemoryReader {
public:
    TiffMemoryReader(const uint8_t* bytes, size_t size);
    ~TiffMemoryReader();
    TiffMemoryReader(const TiffMemoryReader&) = delete;
    TiffMemoryReader& operator=(const TiffMemoryReader&) = delete;

    // Null when libtiff could not read the header.
    TIFF* Handle() const { return tiff_; }

    struct Source {
        const uint8_t* bytes;
        size_t size;
        uint64_t position;
    };

private:
    Source source_;
    TIFF* tiff_ = nullptr;
};

} // namespace kestrel
