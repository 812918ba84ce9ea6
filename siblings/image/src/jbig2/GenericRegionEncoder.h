#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;
class MqEncoder;

// Arithmetic coding of a bitmap as a generic region, template 0 with the nominal adaptive pixels, in the
// coder's own contexts (which must number 65536). Symbol bitmaps are coded this way without typical
// prediction, sharing one coder and its contexts.
// With a limit, the coding stops (returning false) after the first row that brings the coder's bytes
// past it.
bool codeGenericRegion(MqEncoder& coder, const BilevelImage& image, bool typicalPrediction,
                       const std::atomic<size_t>* limit = nullptr);

// A whole page region with typical prediction (TPGDON); the coded bytes with the end-of-data marker.
std::vector<uint8_t> encodeGenericRegion(const BilevelImage& image);
// The same, given up (an empty result) once the coded bytes pass `limit`, which another thread may
// lower while the coding runs.
std::vector<uint8_t> encodeGenericRegionWithin(const BilevelImage& image, const std::atomic<size_t>& limit);

} // namespace kimg
