#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

// The adaptive binary arithmetic coder of JBIG2 (the MQ coder), with its own array of contexts.
class MqEncoder {
public:
    explicit MqEncoder(size_t contextCount);

    // Inline: it runs once per coded pixel.
    void encode(uint32_t context, int bit) { encode(contexts_[context], bit); }
    // Codes a bit in a context kept outside the coder (the integer coders own their context arrays).
    // A context is one byte: the state index shifted left once, the more probable symbol in bit 0.
    void encode(uint8_t& state, int bit) {
        if ((uint32_t(bit) ^ state) & 1) {
            codeLps(state);
            return;
        }
        const uint32_t qe = kQe[state >> 1];
        a_ -= qe;
        if (a_ & 0x8000)
            c_ += qe;
        else
            codeMpsRenormalising(state, qe);
    }
    // Codes `count` equal bits in one context; identical output to `count` calls of encode(), but runs
    // of the more probable symbol that need no renormalisation cost one step.
    void encodeRun(uint32_t context, int bit, uint32_t count);
    // Bytes coded so far (the end of the stream not included).
    size_t codedBytes() const { return out_.size() - 1; }
    // Terminates the code stream and appends the end-of-data marker; returns the coded bytes.
    std::vector<uint8_t> finish();

private:
    // Qe of each probability state; the rest of the state table lives with the slow paths.
    static constexpr uint16_t kQe[47] = {
        0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801, 0x3001, 0x2401,
        0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401, 0x3001, 0x2801, 0x2401, 0x2201,
        0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101, 0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1,
        0x0221, 0x0141, 0x0111, 0x0085, 0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};

    // One-byte contexts keep the 65536 contexts of a generic region small enough for the cache.
    void codeLps(uint8_t& state);
    void codeMpsRenormalising(uint8_t& state, uint32_t qe);
    void renormalise();
    void byteOut();

    std::vector<uint8_t> contexts_;
    uint32_t a_ = 0x8000, c_ = 0;
    int ct_ = 12;
    // out_[0] is the byte before the stream that the coder's pointer starts on; it is never emitted.
    std::vector<uint8_t> out_;
};

} // namespace kimg
