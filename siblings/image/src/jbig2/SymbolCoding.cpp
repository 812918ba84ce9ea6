#include "jbig2/SymbolCoding.h"

#include "jbig2/GenericRegionEncoder.h"
#include "jbig2/IntegerCoder.h"
#include "jbig2/MqEncoder.h"

namespace kimg {

std::vector<uint8_t> encodeSymbolDictionary(const std::vector<BilevelImage>& symbols) {
    MqEncoder coder(1u << 16); // the bitmaps of all symbols share one set of generic contexts
    IntegerCoder heightDelta, widthDelta, exportRun;
    int classHeight = 0;
    for (size_t i = 0; i < symbols.size();) {
        const int height = symbols[i].height();
        heightDelta.encode(coder, height - classHeight);
        classHeight = height;
        int width = 0;
        for (; i < symbols.size() && symbols[i].height() == height; ++i) {
            widthDelta.encode(coder, symbols[i].width() - width);
            width = symbols[i].width();
            codeGenericRegion(coder, symbols[i], false);
        }
        widthDelta.encodeOutOfBand(coder); // ends the height class
    }
    // Export flags as alternating runs starting with "not exported": none, then all.
    exportRun.encode(coder, 0);
    exportRun.encode(coder, int32_t(symbols.size()));
    return coder.finish();
}

std::vector<uint8_t> encodeTextRegion(const SymbolPage& page) {
    MqEncoder coder(1);
    IntegerCoder stripDelta, firstDelta, separation;
    SymbolIdCoder ids(symbolCodeLength(uint32_t(page.symbols.size())));
    stripDelta.encode(coder, 0); // the strips start at T = 0
    int stripT = 0, firstS = 0;
    const auto& placements = page.placements;
    for (size_t i = 0; i < placements.size();) {
        const int top = placements[i].y;
        stripDelta.encode(coder, top - stripT);
        stripT = top;
        int currentS = 0;
        for (bool first = true; i < placements.size() && placements[i].y == top; ++i, first = false) {
            const auto& placement = placements[i];
            if (first) {
                firstDelta.encode(coder, placement.x - firstS);
                firstS = placement.x;
            } else {
                separation.encode(coder, placement.x - currentS);
            }
            ids.encode(coder, placement.symbol);
            // The decoder's position moves to the last column of the symbol just placed.
            currentS = placement.x + page.symbols[placement.symbol].width() - 1;
        }
        separation.encodeOutOfBand(coder); // ends the strip
    }
    return coder.finish();
}

} // namespace kimg
