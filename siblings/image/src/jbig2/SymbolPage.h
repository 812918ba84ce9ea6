#pragma once

#include "jbig2/BilevelImage.h"

#include <vector>

namespace kimg {

// A page split for symbol coding: every glyph bitmap that occurs more than once becomes a symbol
// placed at each of its positions; whatever else is black stays in a residual bitmap. Placing the
// symbols over the residual with OR gives the page back exactly.
struct SymbolPage {
    struct Placement {
        uint32_t symbol;
        int x, y; // top-left corner
    };
    std::vector<BilevelImage> symbols; // in dictionary order: by height, then width
    std::vector<Placement> placements; // by row of their top edge, then from left to right
    BilevelImage residual;
};

SymbolPage splitIntoSymbols(const BilevelImage& page);

} // namespace kimg
