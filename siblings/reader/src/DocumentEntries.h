// What a document holds beside its pages that the first source of a new document gives it: /Info, the
// XMP metadata, /Lang, /ViewerPreferences, /PageMode, /PageLayout, the embedded files and /OpenAction
// (when it leads to a taken page, or is no GoTo).
#pragma once

#include "DestinationMapping.h"
#include "GraftPreparation.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Readies those objects of source for grafting (see GraftPreparation.h).
void PrepareDocumentEntries(fz_context* ctx, pdf_document* source, long long fileSize, GraftWalk& walk);
// Gives the destination those entries of source. Raises MuPDF errors; call inside fz_try, after the
// pages were grafted with map.
void AdoptDocumentEntries(fz_context* ctx, pdf_document* source, const PageMapping& mapping,
                          pdf_graft_map* map);

} // namespace kpdfr
