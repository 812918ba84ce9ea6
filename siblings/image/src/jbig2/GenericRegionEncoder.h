#pragma once

#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;
class MqEncoder;

// Arithmetic coding of a bitmap as a generic region, template 0 with the nominal adaptive pixels, in the
// coder's own contexts (which must number 65536). Symbol bitmaps are coded this way without typical
// prediction, sharing one coder and its contexts.
void codeGenericRegion(MqEncoder& coder, const BilevelImage& image, bool typicalPrediction);

// A whole page region with typical prediction (TPGDON); the coded bytes with the end-of-data marker.
std::vector<uint8_t> encodeGenericRegion(const BilevelImage& image);

} // namespace kimg
