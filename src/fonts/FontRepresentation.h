#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"

#include <cstdint>
#include <map>
#include <vector>

namespace kestrel {

// A glyph of a text and the characters it stands for.
struct GlyphWithCodePoints {
    uint32_t glyph = 0;
    std::vector<char32_t> codePoints;
};

struct RepresentedGlyph {
    uint16_t code = 0;
    std::vector<char32_t> codePoints;
};

// One font object of a face: the glyphs shown through it, each with the code that selects it (a byte for
// a simple font, a CID for a composite one). Ordered by glyph so that a repeated text costs a lookup per
// glyph.
class FontRepresentation {
public:
    ObjectId objectId = 0;

    bool Holds(uint32_t glyph) const { return glyphs_.count(glyph) > 0; }
    bool HoldsAll(const std::vector<GlyphWithCodePoints>& text) const;
    // A glyph already held keeps its code and characters, unless it had none.
    void Add(uint32_t glyph, uint16_t code, const std::vector<char32_t>& codePoints);
    std::vector<uint16_t> CodesOf(const std::vector<GlyphWithCodePoints>& text) const;
    bool Empty() const { return glyphs_.empty(); }
    // Whether anything but glyph 0 was shown through it.
    bool HoldsText() const { return glyphs_.size() > (Holds(0) ? 1u : 0u); }
    const std::map<uint32_t, RepresentedGlyph>& Glyphs() const { return glyphs_; }
    std::vector<uint16_t> GlyphIds() const;
    // Code -> glyph, without glyph 0.
    std::map<uint16_t, uint32_t> TextGlyphsByCode() const;

private:
    std::map<uint32_t, RepresentedGlyph> glyphs_;
};

} // namespace kestrel
