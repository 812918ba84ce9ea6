// Where the pages of one source land in the destination, and destinations that follow them there.
//
// A destination names its page by reference ([page /XYZ ...]), or by a name that a name tree of the
// document maps to such an array. In the new document it must lead to the new page, or nowhere when
// its page was left behind.
#pragma once

#include "ObjectPositions.h"
#include "PageObjects.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Plain data so that it can live across MuPDF calls that may jump; see AssembledPdf for its owner.
struct PageMapping {
    ObjectPositions sourcePages; // object number to page index, the pages taken
    int sourceCount = 0;
    int first = 0; // source page indices taken, inclusive
    int last = -1;
    int destinationFirst = 0;     // where the first of them landed
    PageObjects destinationPages; // every page of the destination after the grafting
    pdf_document* destination = nullptr;
    pdf_document* source = nullptr;
    // The named destinations of the destination, name to explicit destination (see NamedDestinations.h).
    pdf_obj* names = nullptr;
    // The source's named destinations looked up so far: source name to the name (a string) the
    // destination's names hold it under, or false when it leads nowhere there.
    pdf_obj* keptNames = nullptr;
};

// The source page index that a destination's first element names: a reference to a page, or a page
// index (which the grafting puts in place of references, see AnnotationGrafting.h); -1 for none.
int SourcePageIndex(fz_context* ctx, const PageMapping& mapping, pdf_obj* element);
// The destination page where source page sourceIndex (taken) landed.
pdf_obj* DestinationPage(const PageMapping& mapping, int sourceIndex);
// A new reference to a page object of doc (the object itself may be resolved).
pdf_obj* PageReference(fz_context* ctx, pdf_document* doc, pdf_obj* page);
// A destination of the source (an array, a dictionary with /D, a name or a string) as a new object of
// the destination: an array naming the new page, or the string of a kept named destination; null when
// its page was not taken. Raises MuPDF errors; call inside fz_try.
pdf_obj* MapDestination(fz_context* ctx, const PageMapping& mapping, pdf_obj* destination);
// The destination of an outline item or link: its /Dest, or the /D of its GoTo action; null for neither.
pdf_obj* DestinationOf(fz_context* ctx, pdf_obj* dict);
// The /A of the dictionary when it is a GoTo action.
pdf_obj* GoToAction(fz_context* ctx, pdf_obj* dict);

} // namespace kpdfr
