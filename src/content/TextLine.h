#pragma once

#include "engine/Status.h"
#include "fonts/PDFUsedFont.h"
#include "text/ShapedLine.h"

#include <string>
#include <vector>

namespace kestrel {

class AbstractContentContext;
class IUsedFont;
class TextWatermark;

// How a line is set beside its font and text.
struct LineSettings {
    double fontSize = 1;
    double charSpace = 0, wordSpace = 0; // unscaled text space units, as Tc and Tw take them
    bool kerning = false;                // shape text that needs no shaping too, with the font's features
    FallbackFinder fallback;             // may be empty
};

// One line of text as it will be shown. A line in scripts that need no shaping (and without kerning) is
// shown as the font maps its characters, the spacing left to Tc and Tw; characters its font lacks are
// shown in the fallback fonts that have them. Any other line is shaped, its spacing part of the glyph
// positions.
class TextLine {
public:
    TextLine(IUsedFont* font, const std::string& utf8, const LineSettings& settings);

    // The spacing is in the glyph positions: Tc and Tw must not be set.
    bool Shaped() const { return shaped_; }
    // Its extent at a size, as PDFUsedFont::MeasureText gives it for a line of one glyph per character.
    TextDimensions Measure(double fontSize) const;
    // Shows the line at the text position, in the font selected at the settings' size. A shaped run whose
    // glyphs extractors cannot read back in order (ligatures, reordered vowels) is a span that carries its
    // text.
    Status Show(AbstractContentContext& content) const;

private:
    Status ShowShaped(AbstractContentContext& content) const;

    // A stretch of an unshaped line in one font.
    struct Piece {
        PDFUsedFont* font = nullptr;
        std::string utf8;
    };

    IUsedFont* font_;
    std::string utf8_;
    double fontSize_;
    bool shaped_ = false;
    ShapedLine line_;
    // An unshaped line with fallback fonts: its own font's glyphs when it has them all, else its pieces.
    std::vector<std::vector<uint32_t>> glyphs_;
    bool translated_ = false;
    std::vector<Piece> pieces_;
};

// The line of a text watermark: unspaced, unkerned, in its font and fallback fonts.
TextLine WatermarkLine(const TextWatermark& watermark);

} // namespace kestrel
