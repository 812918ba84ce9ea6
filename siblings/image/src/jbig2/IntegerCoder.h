#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

class MqEncoder;

// An arithmetic integer coder (one of IADH, IADW, IAEX, IADT, IAFS, IADS, ...): each owns its own 512
// contexts and codes through the segment's single MQ coder.
class IntegerCoder {
public:
    IntegerCoder() : contexts_(512, 0) {}

    void encode(MqEncoder& coder, int32_t value);
    // The out-of-band value that ends a height class or a strip.
    void encodeOutOfBand(MqEncoder& coder);

private:
    void encodeBits(MqEncoder& coder, int sign, int prefixOnes, bool lastRange, int valueBits,
                    uint32_t value);
    void bit(MqEncoder& coder, int value);

    std::vector<uint8_t> contexts_;
    uint32_t previous_ = 1;
};

// The symbol-ID coder (IAID): fixed-length codes of codeLength bits, with 2^(codeLength+1) contexts.
class SymbolIdCoder {
public:
    explicit SymbolIdCoder(int codeLength) : codeLength_(codeLength), contexts_(size_t(2) << codeLength, 0) {}

    void encode(MqEncoder& coder, uint32_t id);

private:
    int codeLength_;
    std::vector<uint8_t> contexts_;
};

// Bits needed to number `count` symbols (0 for a single symbol).
int symbolCodeLength(uint32_t count);

} // namespace kimg
