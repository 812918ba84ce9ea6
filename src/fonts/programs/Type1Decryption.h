#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;

// Undoes Type 1 encryption with the given starting key and drops the first `skip` plain bytes (the
// random lead-in); fewer bytes than `skip` give an empty result.
std::vector<uint8_t> DecryptType1(ByteSpan cipher, uint16_t key, size_t skip);

} // namespace kestrel::fontprograms
