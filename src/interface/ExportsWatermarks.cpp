// Exports of watermarks: writer-wide ones and ones the host holds.
#include "interface/ExportGuard.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

extern "C" {

int SetTextWatermark(PdfWriter* handle, const char*, const unsigned char*, size_t, const char*) {
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("SetTextWatermark", PDF_ERR_WRITER);
}

int SetImageWatermark(PdfWriter* handle, const char*, const unsigned char*, size_t) {
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("SetImageWatermark", PDF_ERR_WRITER);
}

int RemoveWatermark(PdfWriter* handle) {
    return handle ? PDF_OK : PDF_ERR_INVALID_ARGUMENT;
}

PdfWatermark* NewImageWatermark(PdfWriter* handle, const char*, const unsigned char*, size_t, int* result) {
    if (result)
        *result = PDF_OK;
    if (!handle)
        return nullptr;
    const int code = NotAvailable("NewImageWatermark", PDF_ERR_WRITER);
    if (result)
        *result = code;
    return nullptr;
}

PdfWatermarkForm* NewWatermarkFormXObject(PdfWriter* handle, PdfWatermark* watermark, int* result) {
    if (result)
        *result = PDF_OK;
    if (!handle || !watermark)
        return nullptr;
    const int code = NotAvailable("NewWatermarkFormXObject", PDF_ERR_WRITER);
    if (result)
        *result = code;
    return nullptr;
}

int AddImageWatermarkToPage(PdfWriter* handle, PdfPage* page, PdfWatermark* watermark, PdfWatermarkForm*) {
    if (!handle || !page || !watermark)
        return PDF_OK;
    return NotAvailable("AddImageWatermarkToPage", PDF_ERR_WRITER);
}

// No watermark handle can exist without the watermark feature, so there is nothing to free.
void FreeWatermarkAndFormXObject(PdfWriter*, PdfWatermark*, PdfWatermarkForm*) {}

} // extern "C"
