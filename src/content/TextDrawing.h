#pragma once

#include "content/DrawingStyle.h"

namespace kestrel {

class AbstractContentContext;
class DocumentContext;
class PDFPage;

// The character spacing, word spacing and rendering mode of the style, each only when it differs from
// the default, inside a text object.
void WriteTextState(AbstractContentContext& content, const DrawingStyle& style);

// Draws a text item on the page as one content stream, in the item's font (style.font, which must be
// set), colours, opacity, rendering mode, spacing, position and rotation.
int DrawText(DocumentContext& document, PDFPage& page, const DrawingStyle& style);

} // namespace kestrel
