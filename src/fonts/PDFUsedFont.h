#pragma once

#include "engine/Status.h"
#include "fonts/FontFace.h"
#include "fonts/FontRepresentation.h"
#include "fonts/IUsedFont.h"
#include "fonts/ShapingFace.h"
#include "fonts/TextExtent.h"
#include "fonts/WrittenFont.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class ObjectsContext;

// One font that text on the writer's pages is set in: turns UTF-8 into glyphs of the face, chooses the
// simple or the composite font object for each text, measures text, and writes its fonts at the end.
// The face reads bytes the caller keeps alive for the writer's life.
class PDFUsedFont : public IUsedFont {
public:
    PDFUsedFont(std::unique_ptr<FontFace> face, ObjectsContext& objects, bool embedFonts);

    // False when there is no font writer for the face's format.
    bool IsValid() const { return face_ && face_->Format() != FontFormat::Other; }
    const FontFace& Face() const { return *face_; }

    bool TranslateText(const std::string& utf8, std::vector<GlyphList>& glyphs) override;
    Status EncodeForShowing(const std::vector<GlyphList>& glyphs, const std::string& utf8,
                            EncodedText& encoded) override;

    // False for invalid UTF-8 (the list is then empty) or when some character has no glyph (listed as 0).
    bool TextToGlyphs(const std::string& utf8, std::vector<GlyphWithCodePoints>& glyphs) const;
    // shaped: the glyphs come from the shaper, so only the composite font can select them.
    EncodedText EncodeGlyphsForShowing(const std::vector<GlyphWithCodePoints>& glyphs, bool shaped = false);
    TextDimensions MeasureText(const std::string& utf8, double fontSize) const;
    // Whether the face has a glyph for the character.
    bool Covers(char32_t codePoint) const { return GlyphOf(codePoint) != 0; }
    // The face as the shaper reads it, opened on first use.
    const ShapingFace& Shaping();
    double AdvanceWidth(const std::string& utf8) const override;

    // Writes the fonts text was shown through; nothing when no text ever was.
    Status WriteFontDefinition();

private:
    uint32_t GlyphOf(char32_t codePoint) const;

    std::unique_ptr<FontFace> face_;
    std::unique_ptr<WrittenFont> written_;
    std::unique_ptr<ShapingFace> shaping_;
    ObjectsContext& objects_;
    bool embedFonts_;
};

} // namespace kestrel
