// Carrying annotations along when pages are grafted into another document.
//
// MuPDF grafts a page without its /Annots. Annotations also point back into their own document's
// page tree (/P, and the destinations of links); grafted as they are, those references would drag
// every page of the source along. So a page's annotations are first prepared for the graft (see
// GraftPreparation.h: /P goes, destinations name their page by index), then their copies are attached
// to the new page, and links lead to the new pages or, when their target was left behind, nowhere.
#pragma once

#include "DestinationMapping.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// The copies of the annotations of taken page sourceIndex on its new page, their destinations mapped
// (MapDestination), and those that lead nowhere dropped (the link stays, without a target). sourcePages
// holds every page of the source (its trusted page count, see OpenedPdf). Raises MuPDF errors; call
// inside fz_try, after the page is grafted and its annotations prepared.
void AttachAnnotations(fz_context* ctx, pdf_graft_map* map, const PageObjects& sourcePages,
                       const PageMapping& mapping, int sourceIndex);

} // namespace kpdfr
