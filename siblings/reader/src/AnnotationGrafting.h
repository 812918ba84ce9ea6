// Carrying annotations along when pages are grafted into another document.
//
// MuPDF grafts a page without its /Annots. Annotations also point back into their own document's
// page tree (/P, and the destinations of links); grafted as they are, those references would drag
// every page of the source along. So the source's annotations are first detached from its pages
// (the source is a private in-memory document, dropped afterwards), then their copies are attached
// to the new pages, and links lead to the new pages or, when their target was left behind, nowhere.
#pragma once

#include "DestinationMapping.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Raise MuPDF errors; call inside fz_try. sourcePages holds every page of the source (its trusted page
// count, see OpenedPdf). Detaching drops the /P of every annotation of the taken pages and puts page
// indices in place of the page references of their explicit destinations. The annotations of other pages
// are left unread; where the graft reaches one (through a form field), PrepareForGraft cuts its
// references to pages.
void DetachAnnotationsFromPages(fz_context* ctx, const PageObjects& sourcePages, const PageMapping& mapping);
// After the grafting: the copies of the annotations of taken page sourceIndex on its new page, their
// destinations mapped (MapDestination), and those that lead nowhere dropped (the link stays, without a
// target).
void AttachAnnotations(fz_context* ctx, pdf_graft_map* map, const PageObjects& sourcePages,
                       const PageMapping& mapping, int sourceIndex);

} // namespace kpdfr
