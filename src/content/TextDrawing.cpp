#include "content/TextDrawing.h"

#include "content/ItemDrawing.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "content/TextLine.h"
#include "engine/DocumentContext.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cmath>

namespace kestrel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A positive angle turns the text clockwise about its origin.
void WritePlacement(AbstractContentContext& content, const DrawingStyle& style) {
    if (style.rotate == 0) {
        content.Td(style.x, style.y);
        return;
    }
    const double radians = style.rotate * kPi / 180;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    content.Tm(cosine, -sine, sine, cosine, style.x, style.y);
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
    return TextLine(
        style.font, style.text,
        LineSettings{style.fontSize, style.charSpace, style.wordSpace, style.kerning, style.fallback});
}

int DrawText(DocumentContext& document, PDFPage& page, const DrawingStyle& style) {
    const TextLine line = LineOf(style);
    return DrawItem(document, page, style, [&](AbstractContentContext& content) {
        const auto element = DrawTagged(document, page, content, {ContentTag::Role::Paragraph, {}}, [&] {
            content.BT();
            WriteTextState(content, style, line);
            content.SelectFont(style.font, style.fontSize);
            WritePlacement(content, style);
            // Characters without glyphs are logged and shown as glyph 0 (left out in archival output);
            // they do not fail the item.
            line.Show(content);
            content.ET();
        });
        // What was left out is still the text the paragraph stands for.
        if (element && content.DroppedGlyphs())
            document.Structure()->SetActualText(*element, style.text);
    });
}

} // namespace kestrel
