/*
 * Turns integers and symbol IDs into binary decisions for a shared MqEncoder, each decision coded
 * in a context chosen by the bits already sent for the same value. IntegerCoder sends a sign, a
 * prefix naming a range and the offset within it; SymbolIdCoder sends a fixed number of bits.
 */
#include "jbig2/IntegerCoder.h"

#include "jbig2/MqEncoder.h"

namespace kimg {
namespace {

// The value ranges of the integer coder: prefix length in ones, value bits and the low end.
struct Range {
    int prefixOnes, valueBits;
    uint32_t low;
};
constexpr Range kRanges[] = {{0, 2, 0}, {1, 4, 4}, {2, 6, 20}, {3, 8, 84}, {4, 12, 340}, {5, 32, 4436}};

} // namespace

void IntegerCoder::bit(MqEncoder& coder, int value) {
    coder.encode(contexts_[previous_], value);
    // A leading 1 marks how many bits were sent. From 256 on, only the last eight are kept under
    // that marker, so the index stays below 512.
    previous_ = previous_ < 256 ? (previous_ << 1 | uint32_t(value))
                                : (((previous_ << 1 | uint32_t(value)) & 511) | 256);
}

void IntegerCoder::encodeBits(MqEncoder& coder, int sign, int prefixOnes, bool lastRange, int valueBits,
                              uint32_t value) {
    previous_ = 1;
    bit(coder, sign);
    for (int i = 0; i < prefixOnes; ++i)
        bit(coder, 1);
    // Five ones already name the last range, so it has no closing zero.
    if (!lastRange)
        bit(coder, 0);
    for (int i = valueBits - 1; i >= 0; --i)
        bit(coder, int(value >> i & 1));
}

void IntegerCoder::encode(MqEncoder& coder, int32_t value) {
    // Widened first, since INT32_MIN has no positive counterpart in 32 bits.
    const uint32_t magnitude = value < 0 ? uint32_t(-int64_t(value)) : uint32_t(value);
    int index = 0;
    while (index < 5 && magnitude >= kRanges[index + 1].low)
        ++index;
    // For 25 the range starts at 20: sign 0, prefix 1 1 0, then 5 in six bits.
    const Range& range = kRanges[index];
    encodeBits(coder, value < 0 ? 1 : 0, range.prefixOnes, index == 5, range.valueBits,
               magnitude - range.low);
}

void IntegerCoder::encodeOutOfBand(MqEncoder& coder) {
    // This is the pattern of minus zero, which encode() never sends because 0 gets sign 0.
    encodeBits(coder, 1, 0, false, 2, 0);
}

void SymbolIdCoder::encode(MqEncoder& coder, uint32_t id) {
    uint32_t previous = 1;
    for (int i = codeLength_ - 1; i >= 0; --i) {
        const int value = int(id >> i & 1);
        coder.encode(contexts_[previous], value);
        previous = previous << 1 | uint32_t(value);
    }
}

int symbolCodeLength(uint32_t count) {
    int length = 0;
    // Five symbols need 3 bits; the 64-bit shift lets the loop end for counts above 2^31 too.
    while ((uint64_t(1) << length) < count)
        ++length;
    return length;
}

} // namespace kimg
