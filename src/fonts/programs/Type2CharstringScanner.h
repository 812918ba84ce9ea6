#pragma once

#include "CffFont.h"

#include <map>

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
    // A place where a charstring pushes the number of the subroutine it then calls.
    struct CallSite {
        bool global = false;
        size_t fontDict = 0; // whose local subroutines a local call reaches
    };
    // True when every subroutine number is a literal in the charstring that calls it, used the same way
    // by every caller: then subroutines can be renumbered by rewriting those literals.
    bool Renumberable() const { return traceable_ && renumberable_; }
    // Keyed by the first byte of the number literal within the font data.
    const std::map<const uint8_t*, CallSite>& CallSites() const { return callSites_; }
    const CffFont& Font() const { return font_; }
    const std::vector<bool>& GlobalSubrsUsed() const { return globalUsed_; }
    const std::vector<bool>& LocalSubrsUsed(size_t fontDict) const { return localUsed_[fontDict]; }

private:
    struct GlyphState {
        std::vector<double> stack;
        std::vector<const uint8_t*> literals; // where each stack value was written
        size_t stemCount = 0;
        size_t operations = 0;
        bool ended = false;
        std::vector<uint8_t>* seacCodes = nullptr;
    };

    FontProgramStatus Run(ByteSpan charstring, size_t fontDict, unsigned depth, GlyphState& state);
    FontProgramStatus CallSubr(bool global, ByteSpan caller, size_t fontDict, unsigned depth,
                               GlyphState& state);
    FontProgramStatus Operator(uint16_t op, ByteSpan charstring, size_t fontDict, unsigned depth,
                               GlyphState& state);
    void RecordCallSite(const uint8_t* literal, ByteSpan caller, bool global, size_t fontDict);

    const CffFont& font_;
    std::vector<bool> globalUsed_;
    std::vector<std::vector<bool>> localUsed_;
    bool traceable_ = true;
    bool renumberable_ = true;
    std::map<const uint8_t*, CallSite> callSites_;
};

} // namespace kestrel::fontprograms
