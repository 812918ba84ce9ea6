// Outlines (bookmarks) carried over for the pages taken.
//
// An item is kept when it leads to a taken page, or acts without a page (a web link, a named action),
// or has kept items below it; an item kept only for those below it loses its own destination. Items
// keep their titles, colours, styles and whether they are open.
#pragma once

#include "DestinationMapping.h"
#include "GraftPreparation.h"

#include <mupdf/pdf.h>

namespace kpdfr {

struct OutlineSource {
    pdf_document* pdf;
    long long size;    // of its file, for PrepareForGraft
    const char* title; // UTF-8: the title of the item that holds its outline in a merged document
};

// The kept items of source as new items of the destination under one new item titled source.title that
// leads to the first page taken; that item (a reference) has no items below it when none were kept.
// Raises MuPDF errors; call inside fz_try.
pdf_obj* CopyOutline(fz_context* ctx, const OutlineSource& source, const PageMapping& mapping,
                     pdf_graft_map* map, GraftWalk& walk);
// Makes the destination's /Outlines of the items CopyOutline gave, one for each source in order: with
// one source, the items below its item are the outline; with more, each source's item is one of the
// outline's and holds that source's items. Without any kept item there is no outline.
void PlaceOutlines(fz_context* ctx, pdf_document* doc, pdf_obj* sourceItems);

} // namespace kpdfr
