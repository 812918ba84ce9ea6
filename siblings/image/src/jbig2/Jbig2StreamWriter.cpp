#include "jbig2/Jbig2StreamWriter.h"

#include "jbig2/BilevelImage.h"
#include "jbig2/GenericRegionEncoder.h"
#include "jbig2/SymbolCoding.h"
#include "jbig2/SymbolPage.h"

namespace kimg {
namespace {

constexpr uint8_t kSymbolDictionary = 0;
constexpr uint8_t kImmediateTextRegion = 6;
constexpr uint8_t kImmediateLosslessGenericRegion = 39;
constexpr uint8_t kPageInformation = 48;
constexpr uint8_t kPageIsLossless = 0x01;
constexpr uint8_t kTypicalPrediction = 0x08;
constexpr uint8_t kTopLeftCorner = 0x10; // text region flags: REFCORNER 1, one strip, OR
constexpr uint8_t kNominalAdaptivePixels[8] = {0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE};

void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Segment numbers stay below 256, so a referred-to segment number takes one byte.
void putSegmentHeader(std::vector<uint8_t>& out, uint32_t number, uint8_t type, uint32_t dataLength,
                      int referredTo = -1) {
    putBe32(out, number);
    out.push_back(type); // one-byte page association
    out.push_back(referredTo < 0 ? 0x00 : 0x20);
    if (referredTo >= 0)
        out.push_back(uint8_t(referredTo));
    out.push_back(1); // page 1
    putBe32(out, dataLength);
}

void putPageInformation(std::vector<uint8_t>& out, const BilevelImage& image, uint32_t xPerMetre,
                        uint32_t yPerMetre) {
    putSegmentHeader(out, 0, kPageInformation, 19);
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, xPerMetre);
    putBe32(out, yPerMetre);
    out.push_back(kPageIsLossless);
    out.push_back(0); // not striped
    out.push_back(0);
}

// Region segment information: the whole page, combined with OR.
void putPageRegion(std::vector<uint8_t>& out, const BilevelImage& image) {
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, 0);
    putBe32(out, 0);
    out.push_back(0);
}

void putGenericRegion(std::vector<uint8_t>& out, uint32_t number, const BilevelImage& image) {
    const std::vector<uint8_t> coded = encodeGenericRegion(image);
    putSegmentHeader(out, number, kImmediateLosslessGenericRegion, uint32_t(17 + 1 + 8 + coded.size()));
    putPageRegion(out, image);
    out.push_back(kTypicalPrediction);
    out.insert(out.end(), std::begin(kNominalAdaptivePixels), std::end(kNominalAdaptivePixels));
    out.insert(out.end(), coded.begin(), coded.end());
}

void putSymbolDictionary(std::vector<uint8_t>& out, uint32_t number,
                         const std::vector<BilevelImage>& symbols) {
    const std::vector<uint8_t> coded = encodeSymbolDictionary(symbols);
    putSegmentHeader(out, number, kSymbolDictionary, uint32_t(2 + 8 + 4 + 4 + coded.size()));
    out.push_back(0); // flags: arithmetic, template 0, no refinement
    out.push_back(0);
    out.insert(out.end(), std::begin(kNominalAdaptivePixels), std::end(kNominalAdaptivePixels));
    putBe32(out, uint32_t(symbols.size())); // exported
    putBe32(out, uint32_t(symbols.size())); // new
    out.insert(out.end(), coded.begin(), coded.end());
}

void putTextRegion(std::vector<uint8_t>& out, uint32_t number, uint32_t dictionary, const SymbolPage& page,
                   const BilevelImage& image) {
    const std::vector<uint8_t> coded = encodeTextRegion(page);
    putSegmentHeader(out, number, kImmediateTextRegion, uint32_t(17 + 2 + 4 + coded.size()), int(dictionary));
    putPageRegion(out, image);
    out.push_back(0);
    out.push_back(kTopLeftCorner);
    putBe32(out, uint32_t(page.placements.size()));
    out.insert(out.end(), coded.begin(), coded.end());
}

} // namespace

std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre,
                                           uint32_t yPerMetre) {
    std::vector<uint8_t> out;
    putPageInformation(out, image, xPerMetre, yPerMetre);
    putGenericRegion(out, 1, image);
    return out;
}

std::vector<uint8_t> writeJbig2Page(const BilevelImage& image, uint32_t xPerMetre, uint32_t yPerMetre) {
    const SymbolPage page = splitIntoSymbols(image);
    if (page.symbols.empty())
        return writeJbig2GenericPage(image, xPerMetre, yPerMetre);
    std::vector<uint8_t> out;
    putPageInformation(out, image, xPerMetre, yPerMetre);
    putSymbolDictionary(out, 1, page.symbols);
    putTextRegion(out, 2, 1, page, image);
    if (!page.residual.isBlank())
        putGenericRegion(out, 3, page.residual);
    return out;
}

} // namespace kimg
