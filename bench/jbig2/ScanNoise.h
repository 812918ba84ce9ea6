// What a document scanner in black and white mode makes of a clean grey rendering at 300 dpi:
// 1. (halftone) the page is first printed through a clustered-dot screen (45 degrees, 6 pixels a cell,
//    about 70 lines per inch), so grey pictures become dots;
// 2. ink and paper grain: independent noise before the optics;
// 3. the scanner's optics: a Gaussian blur;
// 4. sensor noise, and a cut at half grey.
// Two copies of one glyph then differ along their edges as on a real scan.
#pragma once

#include <cstdint>
#include <vector>

namespace jbig2bench {

struct ScanNoise {
    double grain = 34, blur = 1.0, sensor = 11; // sigmas in grey levels and pixels
    bool halftone = false;
};

// Grey samples 0..255 (255 paper), width x height, rows top first.
using GreyPlane = std::vector<float>;

// The bilevel scan as packed rows ((width + 7) / 8 bytes each, most significant bit first, 1 = black);
// seed fixes the noise.
std::vector<uint8_t> scanBits(GreyPlane grey, int width, int height, const ScanNoise& noise, uint32_t seed);

} // namespace jbig2bench
