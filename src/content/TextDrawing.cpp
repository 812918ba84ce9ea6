#include "content/TextDrawing.h"

#include "content/ItemDrawing.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "content/TextLine.h"
#include "engine/DocumentContext.h"
#include "fonts/IUsedFont.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cmath>

namespace kestrel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A positive angle turns the text clockwise about its origin. Where nothing was shown yet in the text
// object, an unturned text moves there; anywhere else its matrix is set.
void WritePlacement(AbstractContentContext& content, double rotate, double x, double y, bool first) {
    if (rotate == 0 && first) {
        content.Td(x, y);
        return;
    }
    const double radians = rotate * kPi / 180;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    content.Tm(cosine, -sine, sine, cosine, x, y);
}

LineSettings SettingsOf(const DrawingStyle& style) {
    return LineSettings{style.fontSize, style.charSpace, style.wordSpace, style.kerning, style.fallback};
}

// The words of the item, each at its own start and scaled to its width; white space after a word's
// last character is shown but not measured, so that a word ends at its width and text extraction still
// finds a space after it.
void ShowWords(AbstractContentContext& content, const DrawingStyle& style) {
    double scale = 100;
    for (const PlacedWord& word : style.words) {
        WritePlacement(content, style.rotate, word.x, word.y, &word == &style.words.front());
        const size_t end = word.text.find_last_not_of(' ');
        const double advance =
            end == std::string::npos ? 0 : style.font->AdvanceWidth(word.text.substr(0, end + 1));
        const double wanted =
            word.width > 0 && advance > 0 ? word.width * 1000 * 100 / (advance * style.fontSize) : 100;
        if (wanted != scale)
            content.Tz(scale = wanted);
        TextLine(style.font, word.text, SettingsOf(style)).Show(content);
    }
}

// The text the item stands for: its words, a space between each two when they have none.
std::string ItemText(const DrawingStyle& style) {
    if (style.words.empty())
        return style.text;
    std::string text;
    for (const PlacedWord& word : style.words) {
        if (!text.empty() && text.back() != ' ')
            text += ' ';
        text += word.text;
    }
    return text;
}

} // namespace

void WriteTextState(AbstractContentContext& content, const DrawingStyle& style, const TextLine& line) {
    if (style.charSpace != 0 && !line.Shaped())
        content.Tc(style.charSpace);
    if (style.wordSpace != 0 && !line.Shaped())
        content.Tw(style.wordSpace);
    if (style.renderMode != 0)
        content.Tr(style.renderMode);
}

TextLine LineOf(const DrawingStyle& style) {
    return TextLine(style.font, style.text, SettingsOf(style));
}

int DrawText(DocumentContext& document, PDFPage& page, const DrawingStyle& style) {
    const TextLine line = LineOf(style);
    return DrawItem(document, page, style, [&](AbstractContentContext& content) {
        const auto element = DrawTagged(document, page, content, {ContentTag::Role::Paragraph, {}}, [&] {
            content.BT();
            WriteTextState(content, style, line);
            content.SelectFont(style.font, style.fontSize);
            // Characters without glyphs are logged and shown as glyph 0 (left out in archival output);
            // they do not fail the item.
            if (style.words.empty()) {
                WritePlacement(content, style.rotate, style.x, style.y, true);
                line.Show(content);
            } else {
                ShowWords(content, style);
            }
            content.ET();
        });
        // What was left out is still the text the paragraph stands for.
        if (element && content.DroppedGlyphs())
            document.Structure()->SetActualText(*element, ItemText(style));
    });
}

} // namespace kestrel
