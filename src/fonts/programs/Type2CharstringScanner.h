#pragma once

#include "CffFont.h"

namespace kestrel::fontprograms {

// The subroutine bias of an INDEX with `count` entries.
int Type2SubrBias(size_t count);

// Walks Type 2 charstrings the way a rasterizer would, without drawing, to learn which subroutines a set
// of glyphs calls and which glyphs their accented-character endchar composes.
class Type2CharstringScanner {
public:
    explicit Type2CharstringScanner(const CffFont& font);

    // Scans one glyph; the codes of base and accent glyphs it composes are appended to `seacCodes`.
    FontProgramStatus ScanGlyph(uint16_t glyphId, std::vector<uint8_t>& seacCodes);

    // False when a charstring computes values at run time (arithmetic operators); then subroutine
    // numbers cannot be known and every subroutine must be kept.
    bool Traceable() const { return traceable_; }
    const std::vector<bool>& GlobalSubrsUsed() const { return globalUsed_; }
    const std::vector<bool>& LocalSubrsUsed(size_t fontDict) const { return localUsed_[fontDict]; }

private:
    struct GlyphState {
        std::vector<double> stack;
        size_t stemCount = 0;
        size_t operations = 0;
        bool ended = false;
        std::vector<uint8_t>* seacCodes = nullptr;
    };

    FontProgramStatus Run(ByteSpan charstring, size_t fontDict, unsigned depth, GlyphState& state);
    FontProgramStatus CallSubr(const CffIndex& subrs, std::vector<bool>& used, size_t fontDict,
                               unsigned depth, GlyphState& state);
    FontProgramStatus Operator(uint16_t op, size_t fontDict, unsigned depth, GlyphState& state);

    const CffFont& font_;
    std::vector<bool> globalUsed_;
    std::vector<std::vector<bool>> localUsed_;
    bool traceable_ = true;
};

} // namespace kestrel::fontprograms
