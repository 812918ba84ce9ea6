#pragma once

#include "base/IByteWriter.h"

#include <cstddef>
#include <cstdint>

namespace kestrel {

// Writes decoded image samples to output deflated in the zlib format FlateDecode reads, by libdeflate
// in one piece (it does not stream). Image data only: the bytes of content streams stay zlib's. False
// when no memory could be had or output took fewer bytes.
bool WriteDeflatedSamples(IByteWriter& output, const uint8_t* samples, size_t count);

} // namespace kestrel
