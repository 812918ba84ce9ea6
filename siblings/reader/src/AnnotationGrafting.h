// Carrying annotations along when pages are grafted into another document.
//
// MuPDF grafts a page without its /Annots. Annotations also point back into their own document's
// page tree (/P, and the destinations of links); grafted as they are, those references would drag
// every page of the source along. So the source's annotations are first detached from its pages
// (the source is a private in-memory document, dropped afterwards), then their copies are attached
// to the new pages, and links lead to the new pages or, when their target was left behind, nowhere.
#pragma once

#include "PageObjects.h"

#include <mupdf/pdf.h>

namespace kpdfr {

struct GraftedPages {
    int first; // source page indices, inclusive
    int last;
    int destinationFirst; // where the first of them landed
};

// Raise MuPDF errors; call inside fz_try. sourcePages holds every page of the source (its trusted
// page count, see OpenedPdf), destinationPages every page of the destination after the grafting.
void DetachAnnotationsFromPages(fz_context* ctx, const PageObjects& sourcePages);
void AttachAnnotations(fz_context* ctx, pdf_graft_map* map, const PageObjects& sourcePages,
                       pdf_document* destination, const PageObjects& destinationPages,
                       const GraftedPages& pages);

} // namespace kpdfr
