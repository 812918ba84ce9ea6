#pragma once

#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;

// The embedded JBIG2 form a PDF JBIG2Decode filter takes without globals, every segment of page 1.

// A page information segment and one immediate lossless generic region segment covering the page.
std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre);

// Lossless symbol coding: a page information segment, a symbol dictionary of the glyph bitmaps that
// repeat exactly, a text region placing them, and a generic region with the remaining pixels. Falls
// back to the generic page when nothing repeats or when that is smaller.
std::vector<uint8_t> writeJbig2Page(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre);

} // namespace kimg
