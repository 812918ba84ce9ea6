#pragma once

#include "ImagePageBox.h"

#include <kestrelocr/PageText.h>
#include <kestrelpdf/kestrelpdf.h>

namespace kpdf {

// Draws the page text found on an image as invisible text over the image's box on the page: one text
// item (one text object) per line, in reading order, each word starting at its box's left edge on the
// line's baseline and scaled horizontally to its box's width, a space after each word but the last of
// its line. The text's boxes are in the pixels of a text.width x text.height picture laid over the
// image's box. Returns the library's result.
int AddTextLayer(PdfWriter* writer, PdfPage* page, const kestrelocr::PageText& text, const PageBox& box);

} // namespace kpdf
