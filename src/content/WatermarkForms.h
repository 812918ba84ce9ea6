#pragma once

#include "content/Watermark.h"

#include <optional>

namespace kestrel {

class DocumentContext;

// The opacity state of a watermark (stroke and fill alike), stored on it; 0 without opacity.
ObjectId WriteWatermarkExtGState(DocumentContext& document, Watermark& watermark);
// Draws the watermark into a new form XObject, by its kind; none when there is nothing to draw (no
// text, no font, no PNG) or the form cannot be finished.
std::optional<WatermarkForm> MakeWatermarkForm(DocumentContext& document, Watermark& watermark);

} // namespace kestrel
