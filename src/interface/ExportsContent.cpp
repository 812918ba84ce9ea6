// Exports that draw text and paths and register fonts.
#include "interface/ExportGuard.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

extern "C" {

int AddTextToPage(PdfWriter* handle, PdfPage* page, const char*, const unsigned char*, size_t, const char*) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddTextToPage", PDF_ERR_WRITER);
}

int AddPathToPage(PdfWriter* handle, PdfPage* page, const char*) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddPathToPage", PDF_ERR_WRITER);
}

int RegisterFontFromFileStream(PdfWriter* handle, const unsigned char*, size_t, const char*) {
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("RegisterFontFromFileStream", PDF_ERR_WRITER);
}

} // extern "C"
