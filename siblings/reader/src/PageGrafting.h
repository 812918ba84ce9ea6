// Copying a page of one document to the end of another.
//
// pdf_graft_mapped_page looks the page up in the source by index and finds where to put the copy by
// looking up the last page of the destination, which in a tree of one node (as a new document's is)
// reads every kid: appending n pages that way is quadratic.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// The page (a page object of the source) copied as pdf_graft_mapped_page copies it, with the entries it
// has or inherits that make it look as it does, and appended to the destination's pages. Raises MuPDF
// errors; call inside fz_try.
void GraftPageAtEnd(fz_context* ctx, pdf_graft_map* map, pdf_document* destination, pdf_obj* page);

} // namespace kpdfr
