#pragma once

#include "content/DrawingStyle.h"

namespace kestrel {

class AbstractContentContext;
class DocumentContext;
class PDFPage;

class TextLine;

// The character spacing, word spacing and rendering mode of the style, each only when it differs from
// the default, inside a text object; a shaped line has its spacing in its glyph positions.
void WriteTextState(AbstractContentContext& content, const DrawingStyle& style, const TextLine& line);
// The line of the style's text, in its font, size, spacing and fallback fonts.
TextLine LineOf(const DrawingStyle& style);

// Draws a text item on the page as one content stream, in the item's font (style.font, which must be
// set), colours, opacity, rendering mode, spacing, position and rotation.
int DrawText(DocumentContext& document, PDFPage& page, const DrawingStyle& style);

} // namespace kestrel
