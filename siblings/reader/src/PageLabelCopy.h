// Page labels (the numbers a viewer shows: "iv", "A-3") carried over for the pages taken.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// Appends to labels (the /Nums array being built for the destination) the label ranges of source pages
// first..last, the first of them landing at destinationFirst: the range in effect at first continues
// where it was, the later ones start where they did. A source without labels showed its page numbers,
// which continue as decimal labels. True when the source has labels. Raises MuPDF errors; call inside
// fz_try.
bool CarryPageLabels(fz_context* ctx, pdf_document* source, int first, int last, int destinationFirst,
                     pdf_obj* labels);
// Makes labels the /PageLabels of doc when some source had labels, and removes them otherwise.
void PlacePageLabels(fz_context* ctx, pdf_document* doc, pdf_obj* labels, bool anyLabels);

} // namespace kpdfr
