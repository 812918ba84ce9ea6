// Exports that make pages and put images on them.
#include "content/PDFPage.h"
#include "imaging/ImagePageLoop.h"
#include "imaging/PlacedImages.h"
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

int AddDIBToPage(PdfWriter* handle, PdfPage* page, const char* placementJson, const unsigned char* dib,
                 int dibSize, int compression) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        if (dibSize < 0)
            return PDF_ERR_IMAGE_LOAD;
        return AddDibToPage(*Writer(handle), *Page(page), placementJson, dib, static_cast<size_t>(dibSize),
                            compression);
    });
}

int AddImageToPage(PdfWriter* handle, PdfPage* page, const char* placementJson, const unsigned char* bytes,
                   size_t size, int compression) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return AddEncodedImageToPage(*Writer(handle), *Page(page), placementJson, bytes, size, compression);
    });
}

int CreatePageFromImageDIB(PdfWriter* handle, void* userData, unsigned int count,
                           ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::Bitmap);
    });
}

int CreatePageFromImageFile(PdfWriter* handle, void* userData, unsigned int count,
                            ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::FilePath);
    });
}

int CreatePageFromImageFileStream(PdfWriter* handle, void* userData, unsigned int count,
                                  ImageSourceCallback source) {
    if (!handle || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::EncodedBytes);
    });
}

const char* GetColourClusterErrorString(PdfWriter* handle) {
    if (!handle)
        return "";
    return Writer(handle)->ColourClusterError().c_str();
}

} // extern "C"
