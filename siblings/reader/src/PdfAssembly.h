// New PDF documents, and writing them.
#pragma once

#include "DocumentEncryption.h"

#include <kestrelpdf/kestrelpdfr.h>
#include <mupdf/pdf.h>

namespace kpdfr {

int CreateEmptyPdf(fz_context* ctx, pdf_document** out);

struct SaveOptions {
    int version;                                // times ten
    int streamMode;                             // KPDFR_STREAMS_*
    const FileEncryption* encryption = nullptr; // null: not encrypted
};

// Writes the file; 805 when it cannot be (the target is then as it was, see ReplacedFile).
int SavePdfToFile(fz_context* ctx, pdf_document* doc, const SaveOptions& options, const char* path);
// The whole file in a new buffer the caller drops.
int SavePdfToBuffer(fz_context* ctx, pdf_document* doc, const SaveOptions& options, fz_buffer** out);
// The whole file at its own version, streams as they are, handed to writer (805 when it refuses it).
int HandOverPdf(fz_context* ctx, pdf_document* doc, void* context, KpdfrPdfWriter writer);

} // namespace kpdfr
