#pragma once

#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;

// The embedded JBIG2 form a PDF JBIG2Decode filter takes without globals: a page information segment
// and one immediate lossless generic region segment covering the page, both of page 1.
std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre);

} // namespace kimg
