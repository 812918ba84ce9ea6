#pragma once

#include <cstdint>
#include <vector>

namespace fonttest {

// Puts a bare CFF into a minimal OpenType file (head, hhea, hmtx, maxp, OS/2, name, cmap, post) so the
// sfnt checkers, which take no bare CFF, can validate it with its charstrings.
std::vector<uint8_t> WrapCffInOpenType(const std::vector<uint8_t>& cff, uint16_t glyphCount);

} // namespace fonttest
