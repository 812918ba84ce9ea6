// Named destinations of the sources whose pages were taken, in the new document's name tree.
//
// Links, outline items and open actions may name their destination instead of giving it; the name is
// looked up in the document's /Dests dictionary or its /Names /Dests tree. A merged document gathers
// the names of every source in one tree; a name that an earlier source already brought is given to the
// later one's destination with a suffix ("name-2"), and its links follow.
#pragma once

#include "DestinationMapping.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Adds the named destinations of source whose page was taken to names (a dictionary of the destination
// from name to explicit destination) and records in mapping.keptNames what each became. Raises MuPDF
// errors; call inside fz_try.
void CarryNamedDestinations(fz_context* ctx, pdf_document* source, const PageMapping& mapping,
                            pdf_obj* names);
// Makes names the /Names /Dests tree of doc (one node, sorted), or removes the tree when names is empty.
void PlaceNamedDestinations(fz_context* ctx, pdf_document* doc, pdf_obj* names);

} // namespace kpdfr
