#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace fonttest {

struct GlyphBitmap {
    bool loaded = false;
    int left = 0;
    int top = 0;
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<uint8_t> pixels; // rows * width grey values
};

// A FreeType face over bytes the object keeps, used to render glyphs of original and written fonts.
class RasterFace {
public:
    explicit RasterFace(std::vector<uint8_t> bytes, long faceIndex = 0);
    ~RasterFace();
    RasterFace(const RasterFace&) = delete;
    RasterFace& operator=(const RasterFace&) = delete;

    bool Ok() const { return face_ != nullptr; }
    long GlyphCount() const { return face_ ? face_->num_glyphs : 0; }
    std::string FormatName() const;
    // Renders unhinted, so outlines alone decide the pixels.
    GlyphBitmap Render(unsigned glyphId, unsigned pixelSize = 64) const;
    unsigned GlyphOfName(const std::string& name) const;
    std::string NameOfGlyph(unsigned glyphId) const;
    unsigned GlyphOfChar(unsigned long codePoint) const;
    FT_Face Face() const { return face_; }

private:
    std::vector<uint8_t> bytes_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The number of pixels whose grey values differ by more than `tolerance`; a different bitmap box counts
// as every pixel differing.
size_t DifferingPixels(const GlyphBitmap& a, const GlyphBitmap& b, int tolerance = 0);

} // namespace fonttest
