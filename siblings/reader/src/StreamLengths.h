// Stream lengths made safe for grafting.
//
// MuPDF grafts a stream by loading its raw bytes into a buffer of the size its /Length gives, so a negative
// /Length asks for exabytes and one longer than the file for gigabytes. Rendering reads such a stream up
// to its endstream keyword instead, which is what a /Length of 0 makes the raw loading do as well.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// Plain data so that it can live across MuPDF calls that may jump: the owner frees it with FreeStreamWalk
// in its fz_always block. Objects already walked are not walked again.
struct StreamWalk {
    unsigned char* seen = nullptr; // by object number
    int seenCount = 0;
    pdf_obj** pending = nullptr; // borrowed from the document
    int pendingCount = 0;
    int pendingCapacity = 0;
};

// Gives every stream reachable from start whose /Length is negative or longer than fileSize a /Length of
// 0. The page tree is not followed up (/Parent of pages and page tree nodes). Raises MuPDF errors; call
// inside fz_try.
void SettleStreamLengths(fz_context* ctx, pdf_document* doc, pdf_obj* start, long long fileSize,
                         StreamWalk& walk);
void FreeStreamWalk(fz_context* ctx, StreamWalk& walk);

} // namespace kpdfr
