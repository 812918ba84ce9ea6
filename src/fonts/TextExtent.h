#pragma once

#include <cstdint>

namespace kestrel {

class FontFace;

// The extent of a text set in a font, in text space scaled by the font size.
struct TextDimensions {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, width = 0, height = 0;
};

// The box around glyphs placed on a line, collected in thousandths of the em.
class TextExtent {
public:
    // The glyph's control box with its origin at (x, y).
    void Add(const FontFace& face, uint32_t glyph, double x, double y);
    // All zero when no glyph had a box.
    TextDimensions Dimensions(double fontSize) const;

private:
    double xMin_ = 32000, yMin_ = 32000, xMax_ = -32000, yMax_ = -32000;
};

} // namespace kestrel
