#pragma once

#include "FontProgramStatus.h"

#include <string>
#include <vector>

namespace kestrel::fontprograms {

// Builds a four-byte table tag from its text ("glyf", "cvt ").
constexpr uint32_t SfntTag(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

struct SfntTable {
    uint32_t tag = 0;
    ByteSpan bytes;
};

// One face of an sfnt file (TrueType, OpenType, or one member of a collection), its tables located and
// bounds-checked against the file.
class SfntFace {
public:
    // Reads the table directory of face `faceIndex` (0 for a file that is not a collection).
    static FontProgramStatus Open(ByteSpan file, unsigned faceIndex, SfntFace& face);
    // The number of faces in the file: the collection count, 1 for a plain sfnt, 0 for anything else.
    static unsigned CountFaces(ByteSpan file);

    const SfntTable* Find(uint32_t tag) const;

private:
    std::vector<SfntTable> tables_;
};

} // namespace kestrel::fontprograms
