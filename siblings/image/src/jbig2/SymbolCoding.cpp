#include "jbig2/SymbolCoding.h"

#include "jbig2/GenericRegionEncoder.h"
#include "jbig2/IntegerCoder.h"
#include "jbig2/MqEncoder.h"
#include "jbig2/PackedShape.h"
#include "jbig2/RefinementEncoder.h"

#include <algorithm>

namespace kimg {
namespace {

int floorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

// An instance where the text region codes it: S across, T down (the reference corner's row).
struct Instance {
    const SymbolPage::Placement* placement;
    int s, t, strip;
};

// The integer coders of one text region, each with its own contexts.
struct TextRegionCoders {
    IntegerCoder stripDelta, firstS, separation, stripOffset;        // IADT, IAFS, IADS, IAIT
    IntegerCoder refines, widthDelta, heightDelta, xOffset, yOffset; // IARI, IARDW, IARDH, IARDX, IARDY
};

void codeRefinedInstance(MqEncoder& coder, TextRegionCoders& coders, const SymbolPage& page,
                         const std::vector<PackedShape>& symbolShapes,
                         const SymbolPage::Placement& placement) {
    const BilevelImage& symbol = page.symbols[placement.symbol];
    const BilevelImage& target = page.refinements[size_t(placement.refined)];
    const int widthDelta = target.width() - symbol.width(), heightDelta = target.height() - symbol.height();
    coders.widthDelta.encode(coder, widthDelta);
    coders.heightDelta.encode(coder, heightDelta);
    // The decoder finds the symbol at half the size change plus these offsets.
    coders.xOffset.encode(coder, placement.referenceX - floorHalf(widthDelta));
    coders.yOffset.encode(coder, placement.referenceY - floorHalf(heightDelta));
    codeRefinement(coder, PackedShape(target), symbolShapes[placement.symbol], placement.referenceX,
                   placement.referenceY);
}

} // namespace

uint16_t TextRegionLayout::flags() const {
    return uint16_t((refine ? 0x0002 : 0) | logStrips << 2 | (bottomLeft ? 0 : 1) << 4);
}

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

std::vector<uint8_t> encodeTextRegion(const SymbolPage& page, uint32_t symbolCount,
                                      const TextRegionLayout& layout) {
    const int strips = 1 << layout.logStrips;
    std::vector<Instance> instances;
    instances.reserve(page.placements.size());
    for (const auto& placement : page.placements) {
        const int t = layout.bottomLeft ? placement.y + page.placedHeight(placement) - 1 : placement.y;
        instances.push_back({&placement, placement.x, t, t / strips});
    }
    std::sort(instances.begin(), instances.end(), [](const Instance& a, const Instance& b) {
        return a.strip != b.strip ? a.strip < b.strip : a.s != b.s ? a.s < b.s : a.t < b.t;
    });
    MqEncoder coder(layout.refine ? kRefinementContexts : 1);
    TextRegionCoders coders;
    SymbolIdCoder ids(symbolCodeLength(symbolCount));
    std::vector<PackedShape> symbolShapes;
    if (layout.refine)
        for (const BilevelImage& symbol : page.symbols)
            symbolShapes.emplace_back(symbol);
    coders.stripDelta.encode(coder, 0); // the strips start at T = 0
    int stripT = 0, firstS = 0;
    for (size_t i = 0; i < instances.size();) {
        const int strip = instances[i].strip;
        coders.stripDelta.encode(coder, strip - stripT / strips);
        stripT = strip * strips;
        int currentS = 0;
        for (bool first = true; i < instances.size() && instances[i].strip == strip; ++i, first = false) {
            const Instance& instance = instances[i];
            if (first) {
                coders.firstS.encode(coder, instance.s - firstS);
                firstS = instance.s;
            } else {
                coders.separation.encode(coder, instance.s - currentS);
            }
            if (strips > 1)
                coders.stripOffset.encode(coder, instance.t - stripT);
            const SymbolPage::Placement& placement = *instance.placement;
            ids.encode(coder, placement.symbol);
            if (layout.refine)
                coders.refines.encode(coder, placement.refined >= 0 ? 1 : 0);
            if (placement.refined >= 0)
                codeRefinedInstance(coder, coders, page, symbolShapes, placement);
            // The decoder's position moves to the last column of the instance just placed.
            currentS = instance.s + page.placedWidth(placement) - 1;
        }
        coders.separation.encodeOutOfBand(coder); // ends the strip
    }
    return coder.finish();
}

} // namespace kimg
