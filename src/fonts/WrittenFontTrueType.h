#pragma once

#include "fonts/WrittenFont.h"

#include <string>

namespace kestrel {

// TrueType faces: a simple TrueType font over WinAnsi codes and a Type0 font with a CIDFontType2
// descendant whose CIDs are the glyph indices; programs are FontFile2 subsets.
class WrittenFontTrueType : public WrittenFont {
public:
    using WrittenFont::WrittenFont;
    Status WriteFontDefinition(bool embed) override;

protected:
    bool AddToSimple(const std::vector<GlyphWithCodePoints>& text) override;
    uint16_t CidOf(uint32_t glyph) const override { return static_cast<uint16_t>(glyph); }

private:
    // The subset tag and program for one representation; fontFile stays 0 when nothing is embedded.
    // kept: the glyphs the program holds, components of composite glyphs included.
    Status EmbedProgram(const FontRepresentation& representation, bool embed, std::string& fontName,
                        ObjectId& fontFile, std::vector<uint16_t>& kept);
    Status WriteSimple(bool embed);
    Status WriteComposite(bool embed);
};

} // namespace kestrel
