#pragma once

#include "fonts/WrittenFont.h"
#include "fonts/programs/FontProgramQueries.h"

#include <map>
#include <string>

namespace kestrel {

// Faces with CFF outlines (OpenType or bare CFF) and Type 1 faces: a simple Type1 font whose codes come
// from a pool of free bytes (glyphs named through Differences), and a Type0 font with a CIDFontType0
// descendant for the glyphs beyond them; programs are FontFile3 CFF subsets (Type 1 programs are converted
// to CFF, CID-keyed for the Type0 font, with the face's glyph indices as CIDs).
class WrittenFontCFF : public WrittenFont {
public:
    WrittenFontCFF(ObjectsContext& objects, const FontFace& face);
    Status WriteFontDefinition(bool embed) override;

protected:
    bool AddToSimple(const std::vector<GlyphWithCodePoints>& text) override;
    uint16_t CidOf(uint32_t glyph) const override;

private:
    bool IsType1() const;
    // The glyph ids of the CFF program for FreeType's glyph indices (they are CIDs in bare CID-keyed CFF).
    std::vector<uint16_t> ProgramGlyphs(const FontRepresentation& representation) const;
    Status WriteSimple(bool embed);
    Status WriteComposite(bool embed);
    Status EmbedSimpleProgram(const std::string& fontName, ObjectId& fontFile, std::string& charSet);
    Status EmbedCompositeProgram(const std::string& fontName, ObjectId& fontFile);

    fontprograms::ByteSpan cff_;
    bool cffReadable_ = false;
    fontprograms::CffFaceInfo info_;
    bool glyphsAreCids_ = false;
    std::map<uint16_t, uint16_t> glyphOfCid_;
};

} // namespace kestrel
