// The page objects of a document by page index.
//
// MuPDF finds a page by index by walking down from the root of the page tree, so looking up every
// page of a long document in turn is quadratic; one walk of the tree finds them all.
#pragma once

#include "ObjectPositions.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Plain data so that it can live across MuPDF calls that may jump: the owner frees pages with
// fz_free in its fz_always block. The objects are borrowed from the document.
struct PageObjects {
    pdf_obj** pages = nullptr;
    int count = 0;
};

// The objects pdf_lookup_page_obj gives for pages 0 to count - 1. Where the tree's /Count values
// disagree with the pages under them (or it has cycles), they are looked up one by one, which
// follows the counts as MuPDF does. Raises MuPDF errors; call inside fz_try.
void FindPageObjects(fz_context* ctx, pdf_document* doc, int count, PageObjects& out);
// As FindPageObjects for pages first..last only: out holds count entries, null outside the range, and
// no page outside it is read (only the tree nodes above it and the kids of those that hold the range).
void FindPageRange(fz_context* ctx, pdf_document* doc, int count, int first, int last, PageObjects& out);
// The page index of each page object (null entries left out) by its number (out's entries are the caller's to
// free). Raises MuPDF errors; call inside fz_try.
void NumberPages(fz_context* ctx, const PageObjects& pages, ObjectPositions& out);

} // namespace kpdfr
