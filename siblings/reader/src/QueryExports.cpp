// Page count, content kinds and document information of a PDF in memory.
#include "ContentKinds.h"
#include "DocumentInfoJson.h"
#include "ExportGuard.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <string>

using namespace kpdfr;

// Opens the document just for this call; *pageCount is written only on success, so a caller's
// value survives a wrong password or damaged data.
extern "C" KPDFR_API int GetPdfFileStreamPageCount(const unsigned char* data, int size, int* pageCount,
                                                   const char* password) {
    return GuardedCall([&] {
        // The cast gives each return of the lambda the same type, int; a plain enumerator beside
        // the int code would not compile.
        if (pageCount == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        // Declared before the PDF so that it is destroyed after it: the PDF works on this
        // session's context.
        MupdfSession session;
        OpenedPdf pdf(session.context());
        int code = pdf.OpenMemory(data, size, password);
        if (code == kOk) {
            *pageCount = pdf.pageCount();
        }
        return code;
    });
}

// DetectContentKinds runs only on an opened document, and its code becomes the result.
extern "C" KPDFR_API int GetPdfContentType(const unsigned char* data, int size, int* kindFlags,
                                           const char* password) {
    return GuardedCall([&] {
        if (kindFlags == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        OpenedPdf pdf(session.context());
        int code = pdf.OpenMemory(data, size, password);
        return code == kOk ? DetectContentKinds(session.context(), pdf, *kindFlags) : code;
    });
}

// The callback runs once on success and not at all on failure. The text belongs to a local string,
// so the host must copy what it wants to keep.
extern "C" KPDFR_API int ReadPDFStreamInfoAsJson(const unsigned char* data, int size, const char* password,
                                                 void* context, KpdfrJsonCallback callback) {
    return GuardedCall([&] {
        if (callback == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        OpenedPdf pdf(session.context());
        std::string json;
        int code = pdf.OpenMemory(data, size, password);
        if (code == kOk) {
            code = BuildDocumentInfoJson(session.context(), pdf, json);
        }
        if (code == kOk) {
            callback(context, json.c_str());
        }
        return code;
    });
}
