// Building new PDF documents from pages of others, and writing them.
#pragma once

#include "OpenedPdf.h"

namespace kpdfr {

int CreateEmptyPdf(fz_context* ctx, pdf_document** out);

// Copies pages first..last (inclusive) with everything they use, annotations included, to the end
// of destination, and the form fields when every page comes along. The source's annotations are
// changed on the way (see AnnotationGrafting.h). The
// first pages a destination receives also bring their document's /Info and PDF version. A page whose
// object is not a dictionary fails the whole call with 801.
int AppendPages(fz_context* ctx, pdf_document* destination, const OpenedPdf& source, int first, int last);

struct SaveOptions {
    int version;    // times ten
    int streamMode; // KPDFR_STREAMS_*
};

// Writes the file; 805 when it cannot be (the target is then as it was, see ReplacedFile).
int SavePdfToFile(fz_context* ctx, pdf_document* doc, const SaveOptions& options, const char* path);
// The whole file in a new buffer the caller drops.
int SavePdfToBuffer(fz_context* ctx, pdf_document* doc, const SaveOptions& options, fz_buffer** out);

} // namespace kpdfr
