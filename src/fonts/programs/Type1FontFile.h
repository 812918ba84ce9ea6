#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

// The two parts of a Type 1 font file (.pfb segments, or .pfa / .t1 text with a hex or binary eexec part):
// the clear text, and the private part with the eexec encryption undone.
struct Type1FontFile {
    std::vector<uint8_t> clearText;
    std::vector<uint8_t> privatePart;
};

FontProgramStatus ReadType1FontFile(ByteSpan file, Type1FontFile& font);

} // namespace kestrel::fontprograms
