// Objects of a source made safe for grafting into another document.
//
// MuPDF grafts a stream by loading its raw bytes into a buffer of the size its /Length gives, so a negative
// /Length asks for exabytes and one longer than the file for gigabytes. Rendering reads such a stream up
// to its endstream keyword instead, which is what a /Length of 0 makes the raw loading do as well.
//
// A graft also copies everything an object refers to. A reference to a page (an annotation's /P, a
// popup's page, a form action naming a page) would bring that page along, and through its /Parent the
// whole page tree with every page of the source. Pages come over only as pages, so such references are
// cut from the source (a private copy) before anything is grafted; where a destination names its page
// ([page /XYZ ...]), the page's index takes the place of the reference, and the copy leads to the new
// page (see DestinationMapping).
#pragma once

#include "PageObjects.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// Plain data so that it can live across MuPDF calls that may jump: the owner frees it with FreeGraftWalk
// in its fz_always block. Objects already walked are not walked again.
struct GraftWalk {
    unsigned char* seen = nullptr;     // by object number
    unsigned char* pageTree = nullptr; // by object number: the page tree nodes met so far
    int objectCount = 0;
    const ObjectPositions* pageIndices = nullptr; // page object number to index, pages taken (borrowed)
    pdf_obj** pending = nullptr;                  // borrowed from the document
    int pendingCount = 0;
    int pendingCapacity = 0;
};

// Notes the pages given (null entries are passed over) and the tree nodes above them; call once, before
// PrepareForGraft. The walk notes any other page it meets.
void MarkPageTree(fz_context* ctx, pdf_document* doc, const PageObjects& pages, GraftWalk& walk);
// Walks everything reachable from start: every stream whose /Length is negative or longer than fileSize
// gets a /Length of 0, and every reference to a page or page tree node is removed (a dictionary entry),
// becomes the page's index, or -1 when that page is not taken (the first element of an array, as in a
// destination), or null (any other array element). The walk starts at pages too, which keep their /Parent and
// are not walked up, nor into their /Annots: those are prepared on their own, before they are grafted. Raises
// MuPDF errors; call inside fz_try.
void PrepareForGraft(fz_context* ctx, pdf_document* doc, pdf_obj* start, long long fileSize, GraftWalk& walk);
void FreeGraftWalk(fz_context* ctx, GraftWalk& walk);

} // namespace kpdfr
