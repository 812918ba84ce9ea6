// Named destinations of the sources, in the new document's name tree.
//
// Links, outline items and open actions may name their destination instead of giving it; the name is
// looked up in the document's /Dests dictionary or its /Names /Dests tree. Only the names that something
// carried over uses are carried, each when it is first met, and only when its page was taken. A merged
// document gathers them from every source in one tree; a name that an earlier source already brought is
// given to the later one's destination with a suffix ("name-2"), and what uses it follows.
#pragma once

#include "DestinationMapping.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// The name (a string of the destination, borrowed) that the named destination `name` of the source is
// kept under in mapping.names, carried there on first use; null when the source has no such name, it
// names another name, or its page was not taken. Raises MuPDF errors; call inside fz_try.
pdf_obj* KeptName(fz_context* ctx, const PageMapping& mapping, const char* name);
// Makes names the /Names /Dests tree of doc (one node, sorted), or removes the tree when names is empty.
void PlaceNamedDestinations(fz_context* ctx, pdf_document* doc, pdf_obj* names);

} // namespace kpdfr
