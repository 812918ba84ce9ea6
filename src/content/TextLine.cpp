/*
 * Turns one line of text into glyphs once, in the constructor, so that Measure and Show work from
 * the same choice of fonts. A line ends up in one of three forms: shaped into glyph runs, split
 * into pieces of different fonts, or left whole in its own font. Show selects other fonts as it
 * goes and then returns to the line's own, so callers select that font before showing.
 */
#include "content/TextLine.h"

#include "base/Utf8Text.h"
#include "content/AbstractContentContext.h"
#include "content/Watermark.h"
#include "engine/UnicodeString.h"
#include "fonts/PDFUsedFont.h"
#include "text/ShapingNeed.h"

namespace kestrel {

namespace {

std::string Utf8Of(std::vector<char32_t> codePoints) {
    std::string utf8;
    UnicodeString(std::move(codePoints)).ToUTF8(utf8);
    return utf8;
}

} // namespace

// Watermarks have no spacing or kerning settings, but text that needs shaping is still shaped.
TextLine WatermarkLine(const TextWatermark& watermark) {
    return TextLine(watermark.font, watermark.text,
                    LineSettings{watermark.fontSize, 0, 0, false, watermark.fallback});
}

TextDimensions TextLine::Measure(double fontSize) const {
    auto* face = dynamic_cast<PDFUsedFont*>(font_);
    // A whole line is measured by its own font; a font that is not a PDFUsedFont gives empty
    // dimensions.
    if (!shaped_ && pieces_.empty())
        return face ? face->MeasureText(utf8_, fontSize) : TextDimensions{};
    TextExtent extent;
    double pen = 0;
    for (const GlyphRun& run : line_.runs)
        for (const PlacedGlyph& glyph : run.glyphs) {
            // The offsets move only this glyph; the pen goes on by the advance alone. The font
            // size is applied once, at the end.
            extent.Add(run.font->Face(), glyph.glyph, pen + glyph.xOffset, glyph.yOffset);
            pen += glyph.advance;
        }
    for (const Piece& piece : pieces_) {
        std::vector<GlyphWithCodePoints> glyphs;
        piece.font->TextToGlyphs(piece.utf8, glyphs);
        for (const GlyphWithCodePoints& glyph : glyphs) {
            extent.Add(piece.font->Face(), glyph.glyph, pen, 0);
            pen += static_cast<double>(piece.font->Face().AdvanceWidth(glyph.glyph));
        }
    }
    return extent.Dimensions(fontSize);
}

TextLine::TextLine(IUsedFont* font, const std::string& utf8, const LineSettings& settings)
    : font_(font), utf8_(utf8), fontSize_(settings.fontSize) {
    // Only a face of this library's fonts can be shaped or fall back.
    auto* face = dynamic_cast<PDFUsedFont*>(font);
    if (!face)
        return;
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    shaped_ = settings.kerning || NeedsShaping(text);
    if (shaped_) {
        // Spacing is given to the shaper in thousandths of the font size: 0.6 at size 12 becomes
        // 50. A size of 0 gives no spacing instead of a division by zero.
        const double toThousandths = settings.fontSize != 0 ? 1000 / settings.fontSize : 0;
        line_ = ShapeLine(text, *face, settings.fallback,
                          {settings.charSpace * toThousandths, settings.wordSpace * toThousandths});
        return;
    }
    // Malformed text is shown as it always was.
    if (!settings.fallback || !IsValidUtf8(utf8))
        return;
    // The glyphs are kept so that Show need not translate again. Splitting needs one entry per
    // character, because glyphs_[i] is matched with text[i] below.
    translated_ = face->TranslateText(utf8, glyphs_);
    if (translated_ || glyphs_.size() != text.size())
        return;
    // Consecutive characters of one font make a piece.
    std::vector<std::pair<PDFUsedFont*, std::vector<char32_t>>> pieces;
    for (size_t i = 0; i < text.size(); ++i) {
        PDFUsedFont* chosen = face;
        // A single glyph 0 means the font lacks the character. If no fallback font is found
        // either, it stays with the line's own font. With "aXb" and only X missing, the pieces are
        // "a", "X" and "b".
        if (glyphs_[i].size() == 1 && glyphs_[i][0] == 0)
            if (PDFUsedFont* found = settings.fallback(text[i]))
                chosen = found;
        if (pieces.empty() || pieces.back().first != chosen)
            pieces.emplace_back(chosen, std::vector<char32_t>{});
        pieces.back().second.push_back(text[i]);
    }
    if (pieces.size() == 1)
        return;
    for (auto& [pieceFont, codePoints] : pieces)
        pieces_.push_back(Piece{pieceFont, Utf8Of(std::move(codePoints))});
}

// A failed run is remembered but does not stop the others, so the line is shown as far as possible
// and each actual-text sequence that was begun is also ended.
Status TextLine::ShowShaped(AbstractContentContext& content) const {
    Status status = Status::Success;
    for (const GlyphRun& run : line_.runs) {
        if (!run.actualText.empty())
            content.BeginActualText(Utf8Of(run.actualText));
        content.SelectFont(run.font, fontSize_);
        if (Failed(content.ShowGlyphs(*run.font, run.glyphs)))
            status = Status::Failure;
        if (!run.actualText.empty())
            content.EMC();
    }
    content.SelectFont(font_, fontSize_);
    return status;
}

Status TextLine::Show(AbstractContentContext& content) const {
    if (shaped_)
        return ShowShaped(content);
    // glyphs_ is filled only when the constructor translated the text; otherwise the content
    // context does it from the UTF-8.
    if (pieces_.empty())
        return glyphs_.empty() ? content.ShowText(utf8_)
                               : content.ShowTranslatedText(glyphs_, translated_, utf8_);
    Status status = Status::Success;
    for (const Piece& piece : pieces_) {
        content.SelectFont(piece.font, fontSize_);
        if (Failed(content.ShowText(piece.utf8)))
            status = Status::Failure;
    }
    // Each piece selected its own font, so the line's font is put back for whatever the caller
    // shows next.
    content.SelectFont(font_, fontSize_);
    return status;
}

} // namespace kestrel
