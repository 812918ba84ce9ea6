/*
 * Answers questions about one open FreeType face: which glyph a code point maps to, what the glyph
 * is called, how far it advances and what box it fills. The constructor fixes the format and
 * selects a character map once, and GlyphForCodePoint looks up through that map. Metric queries
 * load a glyph into the face's single glyph slot, read it there and scale the numbers. That slot
 * and the advance cache change inside const methods, so one face must not be used from two threads
 * at once.
 */
#include "fonts/FontFace.h"

#include "base/TraceLog.h"

#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <algorithm>

namespace kestrel {

namespace {

// Glyph indices a face keeps advances for: every glyph a PDF code can select.
constexpr FT_Long kCachedGlyphs = 0x10000;
// Marks a cache entry not asked for yet; 0 cannot serve, being a real width and also the result
// for a glyph that fails to load.
constexpr long kUnknownAdvance = -0x7FFFFFFF;

FontFormat FormatOfName(const std::string& name) {
    if (name == "TrueType")
        return FontFormat::TrueType;
    if (name == "CFF")
        return FontFormat::Cff;
    if (name == "Type 1")
        return FontFormat::Type1;
    return FontFormat::Other;
}

} // namespace

FontFace::FontFace(FT_Face face, const uint8_t* bytes, size_t length, unsigned faceIndex)
    : face_(face), bytes_(bytes), length_(length), faceIndex_(faceIndex) {
    // FreeType returns null for a format it does not know, and a std::string must not be built
    // from null.
    const char* format = FT_Get_Font_Format(face_);
    formatName_ = format ? format : "";
    format_ = FormatOfName(formatName_);
    if (format_ == FontFormat::Other)
        TRACE_LOG(
            "Failure in FreeTypeFaceWrapper::SetupFormatSpecificExtender, could not find format specific "
            "implementation for %s",
            formatName_.c_str());
    SelectDefaultEncoding();
}

FontFace::~FontFace() {
    FT_Done_Face(face_);
}

void FontFace::SelectDefaultEncoding() {
    // Tries the maps in order of preference. symbolic_ is set only when the MS symbol map is
    // taken, because GlyphForCodePoint shifts low codes on that flag.
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0)
        return;
    if (FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0) {
        symbolic_ = true;
        return;
    }
    if (FT_Select_Charmap(face_, FT_ENCODING_APPLE_ROMAN) != 0)
        TRACE_LOG(
            "inFreeTypeFaceWrapper::SelectDefaultEncoding, warning - failed to set either unicode or symbol "
            "encoding");
}

// In a symbol face 'A' (0x41) is looked up as 0xF041; codes from 0x100 up go through unchanged.
uint32_t FontFace::GlyphForCodePoint(char32_t codePoint) const {
    // Symbol fonts keep their characters in the private-use page F0xx.
    const char32_t lookedUp = symbolic_ && codePoint < 0x100 ? 0xF000 + codePoint : codePoint;
    return FT_Get_Char_Index(face_, lookedUp);
}

std::string FontFace::PostScriptName() const {
    const char* name = FT_Get_Postscript_Name(face_);
    return name ? name : "";
}

std::string FontFace::GlyphName(uint32_t glyph) const {
    char name[128] = {};
    if (!FT_HAS_GLYPH_NAMES(face_) || FT_Get_Glyph_Name(face_, glyph, name, sizeof(name)) != 0)
        return "";
    return name;
}

// At 2048 units per em, 1024 becomes 500 and 1 becomes 0, as the division truncates toward zero.
// The product is taken in long long because long may have 32 bits.
long FontFace::ToThousandths(long fontUnits) const {
    const long unitsPerEm = face_->units_per_EM;
    if (unitsPerEm == 1000 || unitsPerEm == 0)
        return fontUnits;
    return static_cast<long>(static_cast<long long>(fontUnits) * 1000 / unitsPerEm);
}

// The loaded glyph stays in face_->glyph until the next load overwrites it, so callers read it at
// once.
bool FontFace::LoadUnscaled(uint32_t glyph) const {
    if (glyph >= static_cast<uint32_t>(face_->num_glyphs))
        return false;
    return FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) == 0;
}

long FontFace::AdvanceWidth(uint32_t glyph) const {
    if (glyph >= static_cast<uint32_t>(face_->num_glyphs))
        return 0;
    // Sized on the first query and capped at 65536 entries; a glyph past the cap is loaded again
    // each time. A failed load is kept as 0 and not retried.
    if (advances_.empty())
        advances_.assign(std::min<FT_Long>(face_->num_glyphs, kCachedGlyphs), kUnknownAdvance);
    long* cached = glyph < advances_.size() ? &advances_[glyph] : nullptr;
    if (cached && *cached != kUnknownAdvance)
        return *cached;
    const long advance = LoadUnscaled(glyph) ? ToThousandths(face_->glyph->metrics.horiAdvance) : 0;
    if (cached)
        *cached = advance;
    return advance;
}

// No value means the glyph did not load; a loaded glyph without an outline gives an all-zero box.
// The box encloses off-curve points too, so it can be larger than the visible shape.
std::optional<GlyphBox> FontFace::ControlBox(uint32_t glyph) const {
    if (!LoadUnscaled(glyph))
        return std::nullopt;
    GlyphBox box;
    if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox bbox;
        FT_Outline_Get_CBox(&face_->glyph->outline, &bbox);
        box = {ToThousandths(bbox.xMin), ToThousandths(bbox.yMin), ToThousandths(bbox.xMax),
               ToThousandths(bbox.yMax)};
    }
    return box;
}

std::optional<long> FontFace::GlyphTop(char32_t character) const {
    const uint32_t glyph = GlyphForCodePoint(character);
    // Glyph 0 means the map lacks the character, so the box of the missing-glyph shape is not
    // measured in its place.
    const std::optional<GlyphBox> box = glyph ? ControlBox(glyph) : std::nullopt;
    if (!box) {
        TRACE_LOG("FreeTypeFaceWrapper::XHeightFromLowerXHeight, unable to load glyph for char code = 0x%x",
                  static_cast<unsigned>(character));
        return std::nullopt;
    }
    return box->yMax;
}

} // namespace kestrel
