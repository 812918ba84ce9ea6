// The reader document: an empty PDF that pages of files are appended to, then written.
#include "ExportGuard.h"
#include "ReaderDocument.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <new>

using namespace kpdfr;

// The handle that C callers hold; it owns the document with its MuPDF session, and each call on it
// works on that same state.
struct KpdfrReader {
    ReaderDocument document;
};

extern "C" KPDFR_API KpdfrReader* InitPdfReader(void) {
    KpdfrReader* reader = new (std::nothrow) KpdfrReader;
    // The caller gets either a handle with an empty document ready for pages or null; a half-made
    // reader is deleted here.
    if (reader != nullptr && GuardedCall([&] { return reader->document.Create(); }) != kOk) {
        delete reader;
        return nullptr;
    }
    return reader;
}

// Null is accepted, as delete ignores it.
extern "C" KPDFR_API void DestroyPdfReader(KpdfrReader* reader) {
    delete reader;
}

// Reuses the handle for another document: pages, information and encryption set so far are given
// up.
extern "C" KPDFR_API int PdfReaderCreateDocument(KpdfrReader* reader) {
    if (reader == nullptr) {
        return kInvalidArgument;
    }
    return GuardedCall([&] { return reader->document.Create(); });
}

extern "C" KPDFR_API int PdfReaderSetPdfInfo(KpdfrReader* reader, const char* infoJson) {
    if (reader == nullptr) {
        return kInvalidArgument;
    }
    return GuardedCall([&] { return reader->document.SetInformation(infoJson); });
}

// Pages land in the order of the calls, so the host controls the page order by calling once per
// page or range.
extern "C" KPDFR_API int PdfReaderMergePdfPages(KpdfrReader* reader, const char* sourcePath,
                                                const char* password, int pageIndex) {
    if (reader == nullptr) {
        return kInvalidArgument;
    }
    return GuardedCall([&] { return reader->document.AppendPages(sourcePath, password, pageIndex); });
}

extern "C" KPDFR_API int PdfReaderWritePdf(KpdfrReader* reader, const char* outputPath, int flags,
                                           int pdfVersion, int streamMode) {
    if (reader == nullptr) {
        return kInvalidArgument;
    }
    return GuardedCall([&] { return reader->document.Write(outputPath, flags, pdfVersion, streamMode); });
}
