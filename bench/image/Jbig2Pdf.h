#pragma once

#include <cstdint>
#include <vector>

namespace kimgbench {

// A one-page PDF of width x height points that shows a JBIG2Decode image (the embedded stream of page 1,
// with an optional globals stream) at one pixel per point, for checking a stream with PDF readers.
std::vector<uint8_t> pdfWithJbig2Image(const std::vector<uint8_t>& jbig2, int width, int height,
                                       const std::vector<uint8_t>& globals = {});

} // namespace kimgbench
