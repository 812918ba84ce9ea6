/*
 * Opens a font held in memory with FreeType, renders single glyphs to grey bitmaps and counts how
 * two bitmaps differ. When the library or the face fails to open, face_ stays null and the lookups
 * answer with an empty string, glyph 0 or an unloaded bitmap. Render copies the pixels out of
 * FreeType's glyph slot, so bitmaps of two faces can be held side by side for DifferingPixels.
 */
#include "GlyphRaster.h"

#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cstdlib>

namespace fonttest {

RasterFace::RasterFace(std::vector<uint8_t> bytes, long faceIndex) : bytes_(std::move(bytes)) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    // FreeType makes no copy and reads from this buffer while the face is open, so it must be the
    // member, not the moved-from parameter.
    if (FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), faceIndex, &face_) !=
        0) {
        face_ = nullptr;
    }
}

// The face belongs to the library and goes first; bytes_ is freed only after this body has run.
RasterFace::~RasterFace() {
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

std::string RasterFace::FormatName() const {
    const char* name = face_ ? FT_Get_Font_Format(face_) : nullptr;
    return name ? name : "";
}

GlyphBitmap RasterFace::Render(unsigned glyphId, unsigned pixelSize) const {
    GlyphBitmap bitmap;
    if (face_ == nullptr || FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0 ||
        FT_Load_Glyph(face_, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) {
        return bitmap;
    }
    const FT_Bitmap& source = face_->glyph->bitmap;
    bitmap.loaded = true;
    bitmap.left = face_->glyph->bitmap_left;
    bitmap.top = face_->glyph->bitmap_top;
    bitmap.width = source.width;
    bitmap.rows = source.rows;
    for (unsigned row = 0; row < source.rows; ++row) {
        // The pitch can exceed the width, so rows are stepped by pitch and only width bytes are
        // kept.
        const unsigned char* line = source.buffer + static_cast<long>(row) * source.pitch;
        bitmap.pixels.insert(bitmap.pixels.end(), line, line + source.width);
    }
    return bitmap;
}

unsigned RasterFace::GlyphOfName(const std::string& name) const {
    return face_ ? FT_Get_Name_Index(face_, name.c_str()) : 0;
}

std::string RasterFace::NameOfGlyph(unsigned glyphId) const {
    char name[128] = {0};
    if (face_ == nullptr || FT_Get_Glyph_Name(face_, glyphId, name, sizeof(name)) != 0) {
        return "";
    }
    return name;
}

unsigned RasterFace::GlyphOfChar(unsigned long codePoint) const {
    return face_ ? FT_Get_Char_Index(face_, codePoint) : 0;
}

size_t DifferingPixels(const GlyphBitmap& a, const GlyphBitmap& b, int tolerance) {
    if (!a.loaded || !b.loaded || a.width != b.width || a.rows != b.rows || a.left != b.left ||
        a.top != b.top) {
        // The floor of 1 keeps two unloaded bitmaps from passing as equal. A 10 by 12 box against
        // a 10 by 13 one gives 130.
        return std::max<size_t>({a.pixels.size(), b.pixels.size(), 1});
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) > tolerance) {
            ++differing;
        }
    }
    return differing;
}

} // namespace fonttest
