/*
 * Grows one box around the control boxes of placed glyphs, then scales it to a font size on
 * request.
 */
#include "fonts/TextExtent.h"

#include "fonts/FontFace.h"

#include <algorithm>

namespace kestrel {

void TextExtent::Add(const FontFace& face, uint32_t glyph, double x, double y) {
    if (const std::optional<GlyphBox> box = face.ControlBox(glyph)) {
        xMin_ = std::min(xMin_, box->xMin + x);
        xMax_ = std::max(xMax_, box->xMax + x);
        yMin_ = std::min(yMin_, box->yMin + y);
        yMax_ = std::max(yMax_, box->yMax + y);
    }
}

TextDimensions TextExtent::Dimensions(double fontSize) const {
    TextDimensions dimensions;
    // The bounds start inverted (32000 and -32000) and cross over with the first box, so this
    // holds only while nothing was added.
    if (xMax_ < xMin_)
        return dimensions;
    // At size 12, an xMax_ of 500 becomes 6.
    dimensions.xMin = xMin_ * fontSize / 1000;
    dimensions.yMin = yMin_ * fontSize / 1000;
    dimensions.xMax = xMax_ * fontSize / 1000;
    dimensions.yMax = yMax_ * fontSize / 1000;
    dimensions.width = dimensions.xMax - dimensions.xMin;
    dimensions.height = dimensions.yMax - dimensions.yMin;
    return dimensions;
}

} // namespace kestrel
