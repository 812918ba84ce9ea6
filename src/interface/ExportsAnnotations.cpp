// Exports of annotations.
#include "interface/ExportGuard.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

extern "C" {

int AddAnnotationToPage(PdfWriter* handle, PdfPage*, const char*) {
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddAnnotationToPage", PDF_ERR_WRITER);
}

int AddAnnotationForNextPage(PdfWriter* handle) {
    return handle ? PDF_OK : PDF_ERR_INVALID_ARGUMENT;
}

} // extern "C"
