#pragma once

#include "fonts/FindFont.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class PDFUsedFont;

// A glyph placed on the line; lengths in thousandths of the em (of the font size).
struct PlacedGlyph {
    uint32_t glyph = 0;
    // The characters it stands for: the first glyph of a cluster carries the cluster's, the others none.
    std::vector<char32_t> codePoints;
    double advance = 0; // to the pen of the next glyph, spacing included
    double xOffset = 0, yOffset = 0;
};

// Glyphs of one font, left to right.
struct GlyphRun {
    PDFUsedFont* font = nullptr;
    std::vector<PlacedGlyph> glyphs;
    // The characters, when extractors cannot read them from the glyphs in order (ligatures, reordered or
    // split vowels in a left-to-right run); empty otherwise.
    std::vector<char32_t> actualText;
};

// The extra space of a line, in thousandths of the em: after each cluster, and after each space.
struct LineSpacing {
    double character = 0;
    double word = 0;
};

// A line as it is drawn: its runs left to right. Glyph 0 stands for characters no font has. The glyphs
// of right-to-left runs are in drawing order, as extractors expect them.
struct ShapedLine {
    std::vector<GlyphRun> runs;
};

// Shapes a line: bidirectional runs, each script in turn, each character in the font (else the fallback
// font) that has it; marks and joiners stay in the font of their base character when it has them.
ShapedLine ShapeLine(const std::vector<char32_t>& text, PDFUsedFont& font, const FallbackFinder& fallback,
                     const LineSpacing& spacing);

} // namespace kestrel
