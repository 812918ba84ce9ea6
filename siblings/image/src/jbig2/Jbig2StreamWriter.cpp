#include "jbig2/Jbig2StreamWriter.h"

#include "jbig2/BilevelImage.h"
#include "jbig2/GenericRegionEncoder.h"

namespace kimg {
namespace {

constexpr uint8_t kPageInformation = 48;
constexpr uint8_t kImmediateLosslessGenericRegion = 39;
constexpr uint8_t kPageIsLossless = 0x01;
constexpr uint8_t kTypicalPrediction = 0x08;
constexpr uint8_t kNominalAdaptivePixels[8] = {0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE};

void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void putSegmentHeader(std::vector<uint8_t>& out, uint32_t number, uint8_t type, uint32_t dataLength) {
    putBe32(out, number);
    out.push_back(type); // one-byte page association, no referred-to segments
    out.push_back(0);
    out.push_back(1); // page 1
    putBe32(out, dataLength);
}

} // namespace

std::vector<uint8_t> writeJbig2GenericPage(const BilevelImage& image, uint32_t xPerMetre,
                                           uint32_t yPerMetre) {
    const std::vector<uint8_t> coded = encodeGenericRegion(image);
    std::vector<uint8_t> out;
    out.reserve(11 + 19 + 11 + 26 + coded.size());

    putSegmentHeader(out, 0, kPageInformation, 19);
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, xPerMetre);
    putBe32(out, yPerMetre);
    out.push_back(kPageIsLossless);
    out.push_back(0); // not striped
    out.push_back(0);

    putSegmentHeader(out, 1, kImmediateLosslessGenericRegion, uint32_t(17 + 1 + 8 + coded.size()));
    putBe32(out, uint32_t(image.width()));
    putBe32(out, uint32_t(image.height()));
    putBe32(out, 0);
    putBe32(out, 0);
    out.push_back(0); // combination operator OR
    out.push_back(kTypicalPrediction);
    out.insert(out.end(), std::begin(kNominalAdaptivePixels), std::end(kNominalAdaptivePixels));
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

} // namespace kimg
