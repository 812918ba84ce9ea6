/*
 * Builds a one-page JBIG2 stream by coding the regions first and then wrapping their bytes in
 * segments. The put functions append to one growing vector, so their call order is the order of
 * the stream. writeJbig2Page codes the page as symbols and, at the same time, as a single generic
 * region, and returns the smaller stream. Without symbols it goes straight to the generic page.
 */
#include "jbig2/Jbig2StreamWriter.h"

#include "core/ParallelWork.h"
#include "jbig2/BilevelImage.h"
#include "jbig2/GenericRegionEncoder.h"
#include "jbig2/SymbolCoding.h"
#include "jbig2/SymbolPage.h"

#include <atomic>
#include <cstdint>

namespace kimg {
namespace {

constexpr uint8_t kSymbolDictionary = 0;
constexpr uint8_t kImmediateTextRegion = 6;
constexpr uint8_t kImmediateLosslessGenericRegion = 39;
constexpr uint8_t kPageInformation = 48;
constexpr uint8_t kPageIsLossless = 0x01;
constexpr uint8_t kPageMayRefine = 0x02;
constexpr uint8_t kTypicalPrediction = 0x08;
constexpr uint8_t kNominalAdaptivePixels[8] = {0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE};
// Refinement template 0, both adaptive pixels at (-1, -1).
constexpr uint8_t kNominalRefinementPixels[4] = {0xFF, 0xFF, 0xFF, 0xFF};

void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Segment numbers stay below 256, so a referred-to segment number takes one byte.
void putSegmentHeader(std::vector<uint8_t>& out, uint32_t number, uint8_t type, uint32_t dataLength,
                      int referredTo = -1) {
    putBe32(out, number);
    out.push_back(type); // one-byte page association
    // The number of referred-to segments sits in the top three bits, so 0x20 announces the one
    // number that follows.
    out.push_back(referredTo < 0 ? 0x00 : 0x20);
    if (referredTo >= 0)
        out.push_back(uint8_t(referredTo));
    out.push_back(1); // page 1
    putBe32(out, dataLength);
}

void putPageInformation(std::vector<uint8_t>& out, const BilevelImage& image, uint32_t xPerMetre,
                        uint32_t yPerMetre, uint8_t flags = kPageIsLossless) {
    // 19 is four 32-bit fields, the flags byte and two bytes of striping.
    putSegmentHeader(out, 0, kPageInformation, 19);
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, xPerMetre);
    putBe32(out, yPerMetre);
    out.push_back(flags);
    out.push_back(0); // not striped
    out.push_back(0);
}

// Region segment information: the whole page, combined with OR.
void putPageRegion(std::vector<uint8_t>& out, const BilevelImage& image) {
    // Four 32-bit fields and one byte make the 17 that each region's data length counts for this
    // part.
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, 0);
    putBe32(out, 0);
    out.push_back(0);
}

void putGenericRegion(std::vector<uint8_t>& out, uint32_t number, const BilevelImage& image,
                      const std::vector<uint8_t>& coded) {
    // Region information, one flags byte, eight adaptive-pixel bytes, then the coded data; a
    // change to the pushes below must change this sum too.
    putSegmentHeader(out, number, kImmediateLosslessGenericRegion, uint32_t(17 + 1 + 8 + coded.size()));
    putPageRegion(out, image);
    out.push_back(kTypicalPrediction);
    out.insert(out.end(), std::begin(kNominalAdaptivePixels), std::end(kNominalAdaptivePixels));
    out.insert(out.end(), coded.begin(), coded.end());
}

void putSymbolDictionary(std::vector<uint8_t>& out, uint32_t number, uint32_t symbolCount,
                         const std::vector<uint8_t>& coded) {
    putSegmentHeader(out, number, kSymbolDictionary, uint32_t(2 + 8 + 4 + 4 + coded.size()));
    out.push_back(0); // flags: arithmetic, template 0, no refinement
    out.push_back(0);
    out.insert(out.end(), std::begin(kNominalAdaptivePixels), std::end(kNominalAdaptivePixels));
    // Both counts are the same because the dictionary imports nothing and exports each symbol it
    // defines.
    putBe32(out, symbolCount); // exported
    putBe32(out, symbolCount); // new
    out.insert(out.end(), coded.begin(), coded.end());
}

void putTextRegion(std::vector<uint8_t>& out, uint32_t number, uint32_t dictionary, const BilevelImage& image,
                   uint32_t instances, const TextRegionLayout& layout, const std::vector<uint8_t>& coded) {
    // The refinement pixels are present only when the layout refines, so the length here and the
    // insert below must depend on the same flag.
    const uint32_t refinementPixels = layout.refine ? sizeof kNominalRefinementPixels : 0;
    putSegmentHeader(out, number, kImmediateTextRegion,
                     uint32_t(17 + 2 + refinementPixels + 4 + coded.size()), int(dictionary));
    putPageRegion(out, image);
    const uint16_t flags = layout.flags();
    out.push_back(uint8_t(flags >> 8));
    out.push_back(uint8_t(flags));
    if (layout.refine)
        out.insert(out.end(), std::begin(kNominalRefinementPixels), std::end(kNominalRefinementPixels));
    putBe32(out, instances);
    out.insert(out.end(), coded.begin(), coded.end());
}

// The page information and one generic region of the whole page with these coded bytes.
std::vector<uint8_t> genericPage(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre,
                                 const std::vector<uint8_t>& coded) {
    std::vector<uint8_t> out;
    putPageInformation(out, image, xPerMetre, yPerMetre);
    putGenericRegion(out, 1, image, coded);
    return out;
}

} // namespace

std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre,
                                           uint32_t yPerMetre) {
    return genericPage(image, xPerMetre, yPerMetre, encodeGenericRegion(image));
}

std::vector<uint8_t> writeJbig2Page(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre,
                                    const SymbolOptions& options) {
    // What the symbols do not cover is left in page.residual, which the last region adds back.
    const SymbolPage page = splitIntoSymbols(image, options);
    if (page.symbols.empty())
        return writeJbig2GenericPage(image, xPerMetre, yPerMetre);
    TextRegionLayout layout;
    layout.bottomLeft = true;
    layout.refine = !page.refinements.empty();
    // Perceptual matching may change pixels, so the page is then not declared lossless. The
    // generic page codes the image itself and keeps the default flag.
    uint8_t flags = options.perceptual ? 0 : kPageIsLossless;
    if (layout.refine)
        flags |= kPageMayRefine;
    // The three regions have coders of their own. The whole page as one generic region is coded beside
    // them, so that a page whose glyphs do not pay for their symbols is never the larger for it; that
    // coding stops once it passes the size of the symbol coding, whose last region to be done sets it.
    std::vector<uint8_t> dictionary, text, residual, generic, out;
    // Until the symbol stream is complete its size is unknown, so the generic coding starts with
    // no effective bound.
    std::atomic<size_t> limit{SIZE_MAX};
    std::atomic<int> regionsLeft{3};
    forEachInParallel(4, [&](size_t part) {
        if (part == 3) {
            generic = encodeGenericRegionWithin(image, limit);
            return;
        }
        if (part == 0)
            text = encodeTextRegion(page, uint32_t(page.symbols.size()), layout);
        else if (part == 1)
            dictionary = encodeSymbolDictionary(page.symbols);
        else if (!page.residual.isBlank())
            residual = encodeGenericRegion(page.residual);
        // The part that brings the counter to zero assembles the stream. The atomic decrement also
        // makes the bytes written by the other two parts visible to it, so text, dictionary and
        // residual may be read here without a lock.
        if (--regionsLeft > 0)
            return;
        putPageInformation(out, image, xPerMetre, yPerMetre, flags);
        // The dictionary is segment 1 and must come before the text region, segment 2, which
        // refers to it by that number.
        putSymbolDictionary(out, 1, uint32_t(page.symbols.size()), dictionary);
        putTextRegion(out, 2, 1, image, uint32_t(page.placements.size()), layout, text);
        if (!residual.empty())
            putGenericRegion(out, 3, page.residual, residual);
        // Set only once `out` is complete, because this lets the generic coding in part 3 stop
        // early.
        limit = out.size();
    });
    // An empty result means that the generic coding gave up, so the symbol stream stands.
    if (generic.empty())
        return out;
    std::vector<uint8_t> genericStream = genericPage(image, xPerMetre, yPerMetre, generic);
    // The limit was compared with coded bytes, but the generic page adds 67 bytes of headers and
    // fields. With 950 coded bytes it takes 1017 and loses to a symbol stream of 1000; a tie goes
    // to the generic page.
    return out.size() < genericStream.size() ? out : genericStream;
}

} // namespace kimg
