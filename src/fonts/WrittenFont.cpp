/*
 * Decides for each text whether the simple or the composite font shows it, and returns that font's
 * object number with the codes. Fonts that already hold the glyphs are tried first, then the
 * simple font is extended, and the composite font takes what is left.
 */
#include "fonts/WrittenFont.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/FontFace.h"

namespace kestrel {

void WrittenFont::Answer(const FontRepresentation& representation,
                         const std::vector<GlyphWithCodePoints>& text, bool twoByteCodes,
                         IUsedFont::EncodedText& encoded) const {
    encoded.fontObject = representation.objectId;
    encoded.codes = representation.CodesOf(text);
    encoded.twoByteCodes = twoByteCodes;
}

void WrittenFont::AppendGlyphs(const std::vector<GlyphWithCodePoints>& text, IUsedFont::EncodedText& encoded,
                               bool shaped) {
    if (!shaped && composite_ && composite_->HoldsAll(text))
        return Answer(*composite_, text, true, encoded);
    // An object number of 0 means that no text was accepted by the simple font yet.
    if (!shaped && simple_ && simple_->objectId != 0 && simple_->HoldsAll(text))
        return Answer(*simple_, text, false, encoded);
    if (!composite_ && !shaped) {
        if (!simple_)
            simple_.emplace();
        if (AddToSimple(text)) {
            // The number is reserved only once a text fits, so a simple font whose texts were all
            // refused stays unreferenced and is not written.
            if (simple_->objectId == 0)
                simple_->objectId = objects_.NewObjectId();
            return Answer(*simple_, text, false, encoded);
        }
    }
    if (!composite_) {
        composite_.emplace();
        composite_->objectId = objects_.NewObjectId();
    }
    // Glyph 0 goes in ahead of the text's glyphs, with no characters.
    if (composite_->Empty())
        composite_->Add(0, CidOf(0), {});
    for (const GlyphWithCodePoints& glyph : text)
        composite_->Add(glyph.glyph, CidOf(glyph.glyph), glyph.codePoints);
    Answer(*composite_, text, true, encoded);
}

} // namespace kestrel
