#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

struct TrueTypeSubset {
    std::vector<uint8_t> program;     // a stand-alone TrueType file (FontFile2)
    std::vector<uint16_t> keptGlyphs; // ascending: glyph 0, the requested glyphs and their components
    uint16_t glyphCount = 0;          // highest kept glyph id + 1; the subset's maxp.numGlyphs
};

// Writes a subset of a TrueType-outline face (face `faceIndex` of a collection, 0 otherwise) that keeps
// the given glyphs under their own glyph ids; every other glyph below the highest kept one is empty.
// Tables: head, hhea, hmtx, maxp, loca, glyf, and cvt, fpgm, prep, name, OS/2, cmap, post when present
// (cmap reduced to the kept glyphs;
// post reduced to its version 3 header, since glyph names would no longer match the glyph count).
FontProgramStatus WriteTrueTypeSubset(ByteSpan file, unsigned faceIndex,
                                      const std::vector<uint16_t>& glyphIds, TrueTypeSubset& subset);

} // namespace kestrel::fontprograms
