// Exports that draw text and paths and register fonts.
#include "content/ItemDrawing.h"
#include "interface/ExportGuard.h"
#include "interface/JsonText.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

extern "C" {

int AddTextToPage(PdfWriter* handle, PdfPage* page, const char*, const unsigned char*, size_t, const char*) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("AddTextToPage", PDF_ERR_WRITER);
}

int AddPathToPage(PdfWriter* handle, PdfPage* page, const char* pathJson) {
    if (!handle || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        const auto item = json::Parse(pathJson ? pathJson : "");
        if (!item || !writer->Engine())
            return PDF_ERR_INVALID_ARGUMENT;
        const DrawingStyle style =
            ReadDrawingStyle(*item, DrawingStyle::Kind::Path, writer->Settings().pdfOutputType);
        return DrawPath(writer->Engine()->Document(), *Page(page), style);
    });
}

int RegisterFontFromFileStream(PdfWriter* handle, const unsigned char*, size_t, const char*) {
    if (!handle)
        return PDF_ERR_INVALID_ARGUMENT;
    return NotAvailable("RegisterFontFromFileStream", PDF_ERR_WRITER);
}

} // extern "C"
