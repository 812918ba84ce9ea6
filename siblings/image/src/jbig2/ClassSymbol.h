#pragma once

#include "jbig2/BilevelImage.h"
#include "jbig2/PackedShape.h"

#include <vector>

namespace kimg {

struct Glyph;
struct GlyphClass;

// The bitmap a class of glyphs is coded with, and where each member lies against it.
struct ClassSymbol {
    BilevelImage bitmap;
    std::vector<size_t> glyphs;     // the members
    std::vector<Alignment> members; // each member's top-left corner in the symbol's frame, differing pixels
};

// The pixels that more than half of the aligned members have (on a tie, those of the first member),
// cropped to their box: the shape the copies scatter around, so each copy differs from it by about
// its own noise only. With two members this is the first member itself.
ClassSymbol majoritySymbol(const std::vector<Glyph>& glyphs, const GlyphClass& glyphClass);

// Members of a symbol that are exact copies of one another (as the colour-clustering compressor makes
// them), at least kOwnSymbolCopies of them and other than the symbol, become a symbol of their own:
// placed as it is, a copy costs no refinement. Symbols left without members are dropped.
void splitExactCopies(const std::vector<Glyph>& glyphs, std::vector<ClassSymbol>& symbols);

// Glyphs of classes of their own (no other glyph matched them) join the symbol they are closest to
// when at most three quarters of their edge pixels differ from it: refined from it, they cost less than coded
// anew.
void adoptLoneGlyphs(const std::vector<Glyph>& glyphs, const std::vector<GlyphClass>& classes,
                     std::vector<ClassSymbol>& symbols);

} // namespace kimg
