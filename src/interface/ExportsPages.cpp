// Exports that make pages and put images on them.
#include "content/PDFPage.h"
#include "interface/ExportGuard.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

#include <memory>

using namespace kestrel;

extern "C" {

PdfPage* AddPdfPage(PdfWriter* handle, double width, double height) {
    if (!handle)
        return nullptr;
    return Guarded<PdfPage*>(nullptr, nullptr, [&] {
        return reinterpret_cast<PdfPage*>(new PDFPage(PDFRectangle{0, 0, width, height}));
    });
}

int EndWritePdfPage(PdfWriter* handle, PdfPage* pageHandle) {
    if (!handle || !pageHandle)
        return PDF_OK;
    std::unique_ptr<PDFPage> page(Page(pageHandle));
    return GuardedCode([&]() -> int { return Writer(handle)->CommitPage(std::move(page)); });
}

int SetPdfPageRotate(PdfWriter* handle, PdfPage* pageHandle, int degrees) {
    if (!handle || !pageHandle)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        Page(pageHandle)->SetRotate(degrees);
        return PDF_OK;
    });
}

int AddDIBToPage(PdfWriter* handle, PdfPage* page, const char*, const unsigned char*, int, int) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddDIBToPage", PDF_ERR_WRITER);
}

int AddImageToPage(PdfWriter* handle, PdfPage* page, const char*, const unsigned char*, size_t, int) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddImageToPage", PDF_ERR_WRITER);
}

int CreatePageFromImageDIB(PdfWriter* handle, void*, unsigned int, ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("CreatePageFromImageDIB", PDF_ERR_WRITER);
}

int CreatePageFromImageFile(PdfWriter* handle, void*, unsigned int, ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("CreatePageFromImageFile", PDF_ERR_WRITER);
}

int CreatePageFromImageFileStream(PdfWriter* handle, void*, unsigned int, ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("CreatePageFromImageFileStream", PDF_ERR_WRITER);
}

const char* GetColourClusterErrorString(PdfWriter* handle) {
    if (!handle)
        return "";
    return Writer(handle)->ColourClusterError().c_str();
}

} // extern "C"
