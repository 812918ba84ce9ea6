#pragma once

#include "FontProgramStatus.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel::fontprograms {

struct Type1ToCffRequest {
    // Glyphs to keep by name; empty keeps every glyph. .notdef and the parts of accented characters are
    // always kept.
    std::vector<std::string> glyphNames;
    // The built-in encoding of the result (code -> glyph name; the glyphs are kept). Empty: the font's own
    // encoding when every glyph is kept, else StandardEncoding (PDF addresses the glyphs through
    // /Differences by name).
    std::vector<std::pair<uint8_t, std::string>> codes;
    // The name in the CFF (for example with a subset tag); empty keeps the Type 1 FontName.
    std::string fontName;
    // A CID-keyed result (FontFile3 /CIDFontType0C, Adobe-Identity-0) instead of a name-keyed one: the
    // CID of each glyph of glyphNames, in the same order; codes are then not used. Glyphs built from
    // others (seac) are kept as they are, which CID-keyed fonts do not support.
    bool cidKeyed = false;
    std::vector<uint16_t> cids;
};

struct Type1CffFont {
    std::vector<uint8_t> program;        // a bare CFF with Type 2 charstrings (FontFile3 /Type1C)
    std::vector<std::string> glyphNames; // in glyph order; .notdef first
};

// Converts a Type 1 font (.pfb, .pfa or .t1) to CFF, optionally keeping only some glyphs.
FontProgramStatus ConvertType1ToCff(ByteSpan type1File, const Type1ToCffRequest& request, Type1CffFont& font);

struct Type1FaceInfo {
    std::string fontName;
    // In the order of the font's CharStrings with .notdef swapped to the front, which is the order of
    // FreeType's glyph indices for the face.
    std::vector<std::string> glyphNames;
    bool standardEncoding = true;
    std::vector<std::pair<uint8_t, std::string>> encoding; // when not StandardEncoding
};

FontProgramStatus ReadType1FaceInfo(ByteSpan type1File, Type1FaceInfo& info);

} // namespace kestrel::fontprograms
