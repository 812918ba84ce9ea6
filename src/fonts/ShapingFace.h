#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct hb_font_t;

namespace kestrel {

class FontFace;

// What the shaper made of one run: glyphs in visual order with their positions in thousandths of the em.
// The cluster of a glyph is the index (in the whole text) of the first character it stands for.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    double xAdvance = 0;
    double xOffset = 0, yOffset = 0;
};

// The font program of a face as the shaper reads it; only OpenType and TrueType programs (sfnt) are
// shaped, other formats keep one glyph per character.
class ShapingFace {
public:
    explicit ShapingFace(const FontFace& face);
    ~ShapingFace();
    ShapingFace(const ShapingFace&) = delete;
    ShapingFace& operator=(const ShapingFace&) = delete;

    bool CanShape() const { return font_ != nullptr; }
    // Shapes text[start, start + length) in the context of the whole text. direction: true for right to
    // left; script: the run's ISO 15924 tag as the shaper numbers it.
    std::vector<ShapedGlyph> Shape(const std::vector<char32_t>& text, size_t start, size_t length,
                                   bool rightToLeft, uint32_t script) const;

private:
    hb_font_t* font_ = nullptr;
    double toThousandths_ = 1;
};

} // namespace kestrel
