#pragma once

#include "jbig2/SymbolPage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// The embedded JBIG2 form a PDF JBIG2Decode filter takes without globals, every segment of page 1.

// A page information segment and one immediate lossless generic region segment covering the page.
std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre);

// Symbol coding: a page information segment, a symbol dictionary of the shapes that repeat, a text
// region placing (and refining) their instances, and a generic region with the remaining pixels. The
// generic page when nothing repeats, or when it is smaller.
std::vector<uint8_t> writeJbig2Page(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre,
                                    const SymbolOptions& options);

} // namespace kimg
