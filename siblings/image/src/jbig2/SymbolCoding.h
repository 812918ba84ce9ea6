#pragma once

#include "jbig2/SymbolPage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// The arithmetic-coded data of a symbol dictionary that defines and exports every symbol (template 0,
// nominal adaptive pixels, no refinement), with the end-of-data marker.
std::vector<uint8_t> encodeSymbolDictionary(const std::vector<BilevelImage>& symbols);

// The arithmetic-coded data of a text region placing the symbols (one strip per top edge, top-left
// reference corner, OR), with the end-of-data marker.
std::vector<uint8_t> encodeTextRegion(const SymbolPage& page);

} // namespace kimg
