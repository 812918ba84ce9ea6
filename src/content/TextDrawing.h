#pragma once

#include "content/DrawingStyle.h"

namespace kestrel {

class DocumentContext;
class PDFPage;

// Draws a text item on the page as one content stream, in the item's font (style.font, which must be
// set), colours, opacity, rendering mode, spacing, position and rotation.
int DrawText(DocumentContext& document, PDFPage& page, const DrawingStyle& style);

} // namespace kestrel
