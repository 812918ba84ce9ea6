#pragma once

#include "content/FormXObject.h"
#include "content/Watermark.h"
#include "engine/DocumentContext.h"

namespace kestrel {

// Where the watermark's w x h item goes: at its position or centred on its box, turned clockwise.
FormMatrix WatermarkPlacement(const Watermark& watermark, double width, double height);
// The width and height the placement centres: the text's extent at the whole font size, or the image size.
void WatermarkItemSize(const Watermark& watermark, double& width, double& height);
// Paints the form on the page inside a pagination-artifact sequence, as a content stream of its own.
int PaintWatermark(DocumentContext& document, PDFPage& page, const Watermark& watermark,
                   const WatermarkForm& form);

} // namespace kestrel
