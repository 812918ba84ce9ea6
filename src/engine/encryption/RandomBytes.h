#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

// Fills buffer with bytes from the operating system's random source. False when none could be had.
bool FillWithRandomBytes(uint8_t* buffer, size_t length);

} // namespace kestrel
