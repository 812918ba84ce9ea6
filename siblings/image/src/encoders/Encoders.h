#pragma once

#include <cstdint>
#include <vector>

namespace kimg {

class DibView;

enum class TiffCompression { group4, lzw, deflate };

std::vector<uint8_t> encodeJpeg(const DibView& dib, int quality);
std::vector<uint8_t> encodeJp2(const DibView& dib, int quality);
std::vector<uint8_t> encodeOnePageTiff(const DibView& dib, TiffCompression compression);
// A packed grey DIB of depth 8, 4 or 1 made from any DIB.
std::vector<uint8_t> convertToGreyDib(const DibView& dib, int bitDepth);

} // namespace kimg
