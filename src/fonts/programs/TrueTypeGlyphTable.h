#pragma once

#include "SfntFace.h"

#include <set>

namespace kestrel::fontprograms {

// The glyf and loca tables of a face: where each glyph's outline lies, and which glyphs a composite
// glyph is built from.
class TrueTypeGlyphTable {
public:
    static FontProgramStatus Open(const SfntFace& face, TrueTypeGlyphTable& table);

    uint16_t GlyphCount() const { return glyphCount_; }
    // The outline bytes of a glyph (empty for a glyph without contours).
    ByteSpan Glyph(uint16_t glyphId) const;
    // Adds the components of every composite glyph in the set, recursively.
    FontProgramStatus AddComponents(std::set<uint16_t>& glyphs) const;

private:
    FontProgramStatus ComponentsOf(uint16_t glyphId, std::vector<uint16_t>& components) const;

    ByteSpan glyf_;
    std::vector<uint32_t> offsets_; // glyphCount_ + 1 entries, checked against glyf_
    uint16_t glyphCount_ = 0;
};

} // namespace kestrel::fontprograms
