#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// The outline formats a written font exists for.
enum class FontFormat { TrueType, Cff, Type1, Other };

// A glyph's control box in thousandths of the em.
struct GlyphBox {
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// One FreeType face opened on bytes someone else owns, with the character map text is looked up in
// and the metrics the font dictionaries need, all in thousandths of the em.
class FontFace {
public:
    FontFace(FT_Face face, const uint8_t* bytes, size_t length, unsigned faceIndex);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FT_Face Handle() const { return face_; }
    const uint8_t* Bytes() const { return bytes_; }
    size_t Length() const { return length_; }
    unsigned FaceIndex() const { return faceIndex_; }
    const std::string& FormatName() const { return formatName_; }
    FontFormat Format() const { return format_; }
    bool IsSymbolic() const { return symbolic_; }

    // The glyph of a code point in the selected map; 0 when the face has none.
    uint32_t GlyphForCodePoint(char32_t codePoint) const;
    long GlyphCount() const { return face_->num_glyphs; }
    std::string PostScriptName() const;
    std::string FamilyName() const { return face_->family_name ? face_->family_name : ""; }
    std::string StyleName() const { return face_->style_name ? face_->style_name : ""; }
    std::string GlyphName(uint32_t glyph) const;

    long ToThousandths(long fontUnits) const;
    // The unhinted advance; 0 for a glyph that cannot be loaded. Kept once asked: shaped text asks for
    // each glyph it shows.
    long AdvanceWidth(uint32_t glyph) const;
    std::optional<GlyphBox> ControlBox(uint32_t glyph) const;
    // The top of the glyph of a character, for faces without the tables that give heights.
    std::optional<long> GlyphTop(char32_t character) const;

private:
    void SelectDefaultEncoding();
    bool LoadUnscaled(uint32_t glyph) const;

    FT_Face face_;
    const uint8_t* bytes_;
    size_t length_;
    unsigned faceIndex_;
    std::string formatName_;
    FontFormat format_ = FontFormat::Other;
    bool symbolic_ = false;
    mutable std::vector<long> advances_; // by glyph, kUnknownAdvance until asked
};

} // namespace kestrel
