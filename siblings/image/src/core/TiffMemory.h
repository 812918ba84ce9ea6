#pragma once

#include "core/ByteSpan.h"

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

namespace kimg {

// Bytes behind a libtiff client stream: either caller bytes to read, or a growing output buffer.
struct TiffMemory {
    ByteSpan input;
    std::vector<uint8_t>* output = nullptr;
    size_t position = 0;
    bool failed = false; // an error was reported through the handler
    std::string error;   // libtiff's words for the last error
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens a TIFF over `memory` (mode "rm" to read, "wm" to write) with per-handle message handlers that
// keep libtiff quiet and record errors in memory.failed. Returns null when libtiff refuses.
TiffHandle openTiffMemory(TiffMemory& memory, const char* mode);

} // namespace kimg
