#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

// The ICC profile of a JP2 file's first colour specification box, when that box gives one (method 2);
// empty for an enumerated colour space, a bare codestream, or boxes that run past the end.
std::string Jp2IccProfile(const uint8_t* bytes, size_t size);

} // namespace kestrel
