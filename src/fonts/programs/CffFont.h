#pragma once

#include "CffDict.h"
#include "CffIndex.h"

#include <string>
#include <unordered_map>

namespace kestrel::fontprograms {

struct CffPrivateDict {
    std::vector<CffDictEntry> entries;
    CffIndex subrs; // local subroutines, possibly empty
};

// A Font DICT of a CID-keyed font (for other fonts: the Top DICT's Private alone).
struct CffFontDict {
    std::vector<CffDictEntry> entries;
    CffPrivateDict privateDict;
};

// The first font of a CFF FontSet, parsed and bounds-checked. Spans point into the caller's bytes.
class CffFont {
public:
    static FontProgramStatus Parse(ByteSpan cff, CffFont& font);

    bool IsCidKeyed() const { return cidKeyed_; }
    size_t GlyphCount() const { return charStrings_.Count(); }
    const std::string& Name() const { return name_; }
    const std::vector<CffDictEntry>& TopDict() const { return topDict_; }
    const CffIndex& Strings() const { return strings_; }
    const CffIndex& GlobalSubrs() const { return globalSubrs_; }
    const CffIndex& CharStrings() const { return charStrings_; }
    const std::vector<CffFontDict>& FontDicts() const { return fontDicts_; }
    // The Font DICT a glyph uses (always 0 in a font that is not CID-keyed).
    uint8_t FontDictOf(uint16_t glyphId) const { return cidKeyed_ ? fdSelect_[glyphId] : 0; }
    // The charset value of a glyph: its name's SID, or its CID in a CID-keyed font.
    uint16_t CharsetValue(uint16_t glyphId) const { return charset_[glyphId]; }
    std::string StringOf(uint16_t sid) const;
    std::string GlyphName(uint16_t glyphId) const {
        return cidKeyed_ ? std::string() : StringOf(charset_[glyphId]);
    }
    // The glyph of a name, or -1 (fonts that are not CID-keyed).
    int GlyphOfName(const std::string& name) const;
    // Registry, ordering and supplement of a CID-keyed font.
    std::string Registry() const { return registry_; }
    std::string Ordering() const { return ordering_; }
    int Supplement() const { return supplement_; }

private:
    FontProgramStatus ParseTopDict(ByteSpan cff);
    FontProgramStatus ParseCharset(ByteSpan cff, const CffDictEntry* entry);
    FontProgramStatus ParseFdSelect(ByteSpan cff, size_t offset);
    FontProgramStatus ParseFontDicts(ByteSpan cff);

    bool cidKeyed_ = false;
    std::string name_;
    std::vector<CffDictEntry> topDict_;
    CffIndex strings_;
    CffIndex globalSubrs_;
    CffIndex charStrings_;
    std::vector<uint16_t> charset_;
    std::vector<uint8_t> fdSelect_;
    std::vector<CffFontDict> fontDicts_;
    std::unordered_map<std::string, uint16_t> glyphsByName_;
    std::string registry_;
    std::string ordering_;
    int supplement_ = 0;
};

// Reads a whole-number offset or size operand that must lie within `limit`.
bool CffOperandAsOffset(double value, size_t limit, size_t& offset);

} // namespace kestrel::fontprograms
