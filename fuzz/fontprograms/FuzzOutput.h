#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Inputs larger than this only slow the fuzzer down without reaching new code.
constexpr size_t kMaxFuzzInput = 1 << 20;

// Reads every output byte so the sanitizers notice uninitialised data.
inline void TouchBytes(const std::vector<uint8_t>& bytes) {
    volatile uint8_t sink = 0;
    for (uint8_t byte : bytes) {
        sink = static_cast<uint8_t>(sink ^ byte);
    }
    (void)sink;
}
