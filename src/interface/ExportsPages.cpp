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
    if (!Writer(handle))
        return nullptr;
    return Guarded<PdfPage*>(nullptr, nullptr, [&] {
        // The writer holds the new page, and the handle is that object's own address behind an
        // opaque type. It stays with the writer until EndWritePdfPage takes it back.
        return reinterpret_cast<PdfPage*>(Writer(handle)->HeldPages().Hand(PDFPage::OfSize(width, height)));
    });
}

int EndWritePdfPage(PdfWriter* handle, PdfPage* pageHandle) {
    // Ending no page counts as success, even when the writer handle is null or stale.
    if (!pageHandle)
        return PDF_OK;
    // For a page of writer B, naming writer A is refused and B keeps the page. Naming no writer
    // finds B, destroys the page below and still returns PDF_ERR_INVALID_ARGUMENT.
    WriterInstance* owner = TakerOf(handle, pageHandle, HandleKind::Page);
    if (!owner)
        return PDF_ERR_INVALID_ARGUMENT;
    // From here the page goes whatever happens, also when the host named no writer.
    std::unique_ptr<PDFPage> page = owner->HeldPages().Take(pageHandle);
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    // The page is moved into the commit, so its handle is spent even when the commit reports an
    // error; the host cannot try again with it.
    return GuardedCode([&]() -> int { return owner->CommitPage(std::move(page)); });
}

int SetPdfPageRotate(PdfWriter* handle, PdfPage* pageHandle, int degrees) {
    if (!Page(handle, pageHandle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        Page(handle, pageHandle)->SetRotate(degrees);
        return PDF_OK;
    });
}

int AddDIBToPage(PdfWriter* handle, PdfPage* page, const char* placementJson, const unsigned char* dib,
                 int dibSize, int compression) {
    if (!Page(handle, page))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // The sign has to be tested before the cast: -1 as a size_t would be the largest possible
        // length. The host sees this as an image that failed to load, not as a bad argument.
        if (dibSize < 0)
            return PDF_ERR_IMAGE_LOAD;
        return AddDibToPage(*Writer(handle), *Page(handle, page), placementJson, dib,
                            static_cast<size_t>(dibSize), compression);
    });
}

int AddImageToPage(PdfWriter* handle, PdfPage* page, const char* placementJson, const unsigned char* bytes,
                   size_t size, int compression) {
    if (!Page(handle, page))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // The length is already unsigned here, so it needs no sign test as in AddDIBToPage.
        return AddEncodedImageToPage(*Writer(handle), *Page(handle, page), placementJson, bytes, size,
                                     compression);
    });
}

int CreatePageFromImageDIB(PdfWriter* handle, void* userData, unsigned int count,
                           ImageSourceCallback source) {
    if (!Writer(handle) || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // This export and the two after it differ only in the kind passed on, which tells the
        // shared page loop whether the source supplies a bitmap, a file path or the bytes of an
        // encoded image.
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::Bitmap);
    });
}

int CreatePageFromImageFile(PdfWriter* handle, void* userData, unsigned int count,
                            ImageSourceCallback source) {
    if (!Writer(handle) || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::FilePath);
    });
}

int CreatePageFromImageFileStream(PdfWriter* handle, void* userData, unsigned int count,
                                  ImageSourceCallback source) {
    if (!Writer(handle) || !source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        return MakePagesFromSource(*Writer(handle), userData, count, source, ImageSourceKind::EncodedBytes);
    });
}

const char* GetColourClusterErrorString(PdfWriter* handle) {
    // A handle that is not a live writer gives an empty string instead of null, so the host can
    // print the result without a test.
    if (!Writer(handle))
        return "";
    return Writer(handle)->ColourClusterError().c_str();
}

} // extern "C"
