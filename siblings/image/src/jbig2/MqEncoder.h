#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

// The adaptive binary arithmetic coder of JBIG2 (the MQ coder), with its own array of contexts.
class MqEncoder {
public:
    explicit MqEncoder(size_t contextCount);

    void encode(uint32_t context, int bit);
    // Codes `count` equal bits in one context; identical output to `count` calls of encode(), but runs
    // of the more probable symbol that need no renormalisation cost one step.
    void encodeRun(uint32_t context, int bit, uint32_t count);
    // Terminates the code stream and appends the end-of-data marker; returns the coded bytes.
    std::vector<uint8_t> finish();

private:
    struct ContextState {
        uint8_t index = 0;
        uint8_t mps = 0;
    };

    void codeMps(ContextState& state);
    void codeLps(ContextState& state);
    void renormalise();
    void byteOut();

    std::vector<ContextState> contexts_;
    uint32_t a_ = 0x8000, c_ = 0;
    int ct_ = 12;
    // out_[0] is the byte before the stream that the coder's pointer starts on; it is never emitted.
    std::vector<uint8_t> out_;
};

} // namespace kimg
