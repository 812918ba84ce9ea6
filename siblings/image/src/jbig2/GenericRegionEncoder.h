#pragma once

#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;

// Arithmetic coding of a whole bitmap as a generic region: template 0 with the nominal adaptive pixels
// and typical prediction (TPGDON). Returns the coded bytes including the end-of-data marker.
std::vector<uint8_t> encodeGenericRegion(const BilevelImage& image);

} // namespace kimg
