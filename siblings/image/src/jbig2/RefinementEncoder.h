#pragma once

#include <cstdint>

namespace kimg {

class MqEncoder;
class PackedShape;

// Contexts of refinement template 0 (13 pixels); the coder that refines must have this many.
constexpr uint32_t kRefinementContexts = 1u << 13;

// Refinement coding (the generic refinement region procedure) of `target` against `reference`, whose
// top-left corner lies at (referenceX, referenceY) in the target's frame: template 0 with both adaptive
// pixels at their nominal place (-1, -1), no typical prediction. The contexts are those of the coder,
// shared by every bitmap it refines.
void codeRefinement(MqEncoder& coder, const PackedShape& target, const PackedShape& reference, int referenceX,
                    int referenceY);

} // namespace kimg
