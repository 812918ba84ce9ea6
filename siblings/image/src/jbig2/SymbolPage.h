#pragma once

#include "jbig2/BilevelImage.h"

#include <cstdint>
#include <vector>

namespace kimg {

// How closely an instance must follow its symbol.
struct SymbolOptions {
    // Instances that differ from their class's symbol by edge noise only are placed as the symbol
    // (perceptually lossless); otherwise every instance decodes to its own pixels.
    bool perceptual = false;
};

// A page split for symbol coding: glyphs of one shape share a symbol; each instance is placed either
// as the symbol itself or refined from it to its own pixels; whatever is no instance stays in a
// residual bitmap. Placing the instances over the residual with OR gives the page (losslessly unless
// the options allow otherwise).
struct SymbolPage {
    struct Placement {
        uint32_t symbol;
        int x, y;         // top-left corner of the placed bitmap
        int refined = -1; // index of the instance's own bitmap in `refinements`, -1 for the symbol itself
        int referenceX = 0, referenceY = 0; // the symbol's top-left corner in the refined bitmap
    };
    std::vector<BilevelImage> symbols;     // in dictionary order: by height, then width
    std::vector<BilevelImage> refinements; // exact bitmaps of refined instances
    std::vector<Placement> placements;
    BilevelImage residual;

    int placedWidth(const Placement& placement) const {
        return (placement.refined < 0 ? symbols[placement.symbol] : refinements[size_t(placement.refined)])
            .width();
    }
    int placedHeight(const Placement& placement) const {
        return (placement.refined < 0 ? symbols[placement.symbol] : refinements[size_t(placement.refined)])
            .height();
    }
};

SymbolPage splitIntoSymbols(const BilevelImage& page, const SymbolOptions& options);

} // namespace kimg
