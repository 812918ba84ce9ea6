#pragma once

#include "jbig2/SymbolPage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// How a text region lays out its instances.
struct TextRegionLayout {
    bool bottomLeft = false; // reference corner bottom-left (else top-left)
    int logStrips = 0;       // strips of 2^logStrips rows
    bool refine = false;     // instances may be refined from their symbol (SBREFINE)

    // The text region segment's flags: these, with OR and SBDSOFFSET 0.
    uint16_t flags() const;
};

// The arithmetic-coded data of a symbol dictionary that defines and exports every symbol (template 0,
// nominal adaptive pixels, no refinement), with the end-of-data marker.
std::vector<uint8_t> encodeSymbolDictionary(const std::vector<BilevelImage>& symbols);

// The arithmetic-coded data of a text region placing the symbols of a dictionary of `symbolCount`
// exported symbols, with the end-of-data marker. Refined instances need layout.refine.
std::vector<uint8_t> encodeTextRegion(const SymbolPage& page, uint32_t symbolCount,
                                      const TextRegionLayout& layout);

} // namespace kimg
