// Annotations of a PDF file or of PDF bytes, as JSON.
#include "AnnotationJson.h"
#include "ExportGuard.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <string>

using namespace kpdfr;

// Turns the annotations of a PDF, read from a path when size is 0 and otherwise from size bytes in
// memory, into JSON for the callback. The session comes first because the opened document uses its
// context. Failures are reported by the returned code alone: the callback runs once, after both
// opening and building succeeded.
extern "C" KPDFR_API int GetPdfAnnot(const void* pathOrData, long long size, int pageIndex,
                                     const char* password, KpdfrJsonCallback callback, void* userData) {
    return GuardedCall([&] {
        if (pathOrData == nullptr || size < 0 || callback == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        OpenedPdf pdf(session.context());
        int code = size == 0 ? pdf.OpenFile(static_cast<const char*>(pathOrData), password)
                             : pdf.OpenMemory(pathOrData, size, password);
        std::string json;
        if (code == kOk) {
            code = BuildAnnotationJson(session.context(), pdf, pageIndex, json);
        }
        if (code == kOk) {
            // The text belongs to the local string, so the pointer is good only until the callback
            // returns.
            callback(userData, json.c_str());
        }
        return code;
    });
}
