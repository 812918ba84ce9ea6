#pragma once

#include "engine/Status.h"
#include "fonts/FontRepresentation.h"
#include "fonts/IUsedFont.h"

#include <optional>
#include <vector>

namespace kestrel {

class FontFace;
class ObjectsContext;

// The PDF side of one face: a simple font for texts whose glyphs fit one-byte codes, and a composite
// (Type0, Identity-H) font for the rest. Glyphs collect while pages are written; both fonts are written
// when the document is finished.
class WrittenFont {
public:
    WrittenFont(ObjectsContext& objects, const FontFace& face) : objects_(objects), face_(face) {}
    virtual ~WrittenFont() = default;
    WrittenFont(const WrittenFont&) = delete;
    WrittenFont& operator=(const WrittenFont&) = delete;

    // The font object and codes that show the text. Once a text needed the composite font, later texts
    // go there too unless one of the two fonts already holds all their glyphs. Shaped glyphs (which a
    // character code of the simple font may not select) always go to the composite font.
    void AppendGlyphs(const std::vector<GlyphWithCodePoints>& text, IUsedFont::EncodedText& encoded,
                      bool shaped = false);
    // Writes each of the two fonts that text was shown through.
    virtual Status WriteFontDefinition(bool embed) = 0;

protected:
    // Gives codes to the glyphs the simple font does not hold yet; false (adding nothing) when they do
    // not fit.
    virtual bool AddToSimple(const std::vector<GlyphWithCodePoints>& text) = 0;
    virtual uint16_t CidOf(uint32_t glyph) const = 0;

    // Content streams refer to a representation once it has its object number: it must be written then.
    static bool Referenced(const std::optional<FontRepresentation>& representation) {
        return representation && representation->objectId != 0;
    }

    ObjectsContext& objects_;
    const FontFace& face_;
    std::optional<FontRepresentation> simple_;
    std::optional<FontRepresentation> composite_;

private:
    void Answer(const FontRepresentation& representation, const std::vector<GlyphWithCodePoints>& text,
                bool twoByteCodes, IUsedFont::EncodedText& encoded) const;
};

} // namespace kestrel
