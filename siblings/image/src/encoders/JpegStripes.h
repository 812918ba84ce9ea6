#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

// Rows in a pixel format TurboJPEG takes; row y of the picture starts at top + y * rowStep (rowStep is
// negative for bottom-up bitmaps).
struct JpegRows {
    const uint8_t* top = nullptr;
    ptrdiff_t rowStep = 0;
    int width = 0;
    int height = 0;
    int pixelFormat = 0;
};

// A baseline JPEG of the rows, coded in stripes of whole MCU rows that are joined by restart markers, so
// that several threads can code the stripes of one picture. The stripes depend only on the picture's
// size, never on the number of threads: the same pixels give the same bytes whenever more than one
// thread is allowed (see threadBudget). With one allowed, the rows are coded in one piece.
std::vector<uint8_t> compressInStripes(const JpegRows& rows, int subsampling, int quality);

} // namespace kimg
