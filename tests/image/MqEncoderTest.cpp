/*
 * Checks the arithmetic coder against a known input with its expected bytes, then checks encodeRun
 * against repeated encode calls. In both tests finish() comes last, and the bytes it returns are
 * what is compared.
 */
#include "jbig2/MqEncoder.h"

#include <gtest/gtest.h>

namespace {

// The 256-bit test sequence of the arithmetic coder and its coded form, one context from state (0, 0).
const std::vector<uint8_t> kInput = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                                     0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                                     0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
const std::vector<uint8_t> kCoded = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                                     0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                                     0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};

// Takes bits from the most significant end: i = 14 reads byte 1, 0x02, shifted right by 1, which
// gives 1.
int bitAt(size_t i) {
    return kInput[i / 8] >> (7 - i % 8) & 1;
}

TEST(MqEncoder, ReproducesTheKnownAnswerVector) {
    kimg::MqEncoder coder(1);
    for (size_t i = 0; i < kInput.size() * 8; ++i)
        coder.encode(0, bitAt(i));
    EXPECT_EQ(coder.finish(), kCoded);
}

TEST(MqEncoder, RunsCodeExactlyLikeSingleBits) {
    // Runs of every length mixed with isolated bits, over a few contexts.
    kimg::MqEncoder single(4), batched(4);
    uint32_t state = 12345;
    for (int step = 0; step < 3000; ++step) {
        state = state * 1103515245u + 12345u;
        // The top two bits give 0 to 3, matching the four contexts both coders were built with.
        const uint32_t context = state >> 30;
        const int bit = (state >> 12) % 9 == 0;
        // Lengths run from 1 to 300, so a run of a single bit also goes through encodeRun.
        const uint32_t length = (state >> 16) % 300 + 1;
        for (uint32_t i = 0; i < length; ++i)
            single.encode(context, bit);
        batched.encodeRun(context, bit, length);
    }
    EXPECT_EQ(single.finish(), batched.finish());
}

} // namespace
