// Merging whole files and splitting page ranges out of one, each into a new PDF handed to a writer.
#include "ExportGuard.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "PdfAssembly.h"
#include <kestrelpdf/kestrelpdfr.h>

using namespace kpdfr;

namespace {

int HandOver(fz_context* ctx, pdf_document* doc, void* context, KpdfrPdfWriter writer) {
    BufferHandle file(ctx);
    int code = SavePdfToBuffer(ctx, doc, {doc->version, KPDFR_STREAMS_PRESERVE}, file.receive());
    if (code != kOk) {
        return code;
    }
    unsigned char* bytes = nullptr;
    size_t length = fz_buffer_storage(ctx, file.get(), &bytes);
    return writer(context, bytes, length) == 0 ? kOk : kOutputFailed;
}

int AppendFile(fz_context* ctx, pdf_document* destination, const char* path, const char* password) {
    OpenedPdf source(ctx);
    int code = source.OpenFile(path, password);
    return code == kOk ? AppendPages(ctx, destination, source, 0, source.pageCount() - 1) : code;
}

} // namespace

extern "C" KPDFR_API int PdfFilesMerge(const char* const* inputPaths, const char* const* passwords, int count,
                                       void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        if (inputPaths == nullptr || count <= 0 || writer == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        DocumentHandle merged(session.context());
        int code = CreateEmptyPdf(session.context(), merged.receive());
        for (int i = 0; code == kOk && i < count; ++i) {
            const char* password = passwords != nullptr ? passwords[i] : nullptr;
            code = AppendFile(session.context(), merged.get(), inputPaths[i], password);
        }
        return code == kOk ? HandOver(session.context(), merged.get(), context, writer) : code;
    });
}

extern "C" KPDFR_API int PdfFileSplit(const char* inputPath, const char* password, int firstPage,
                                      int lastPage, void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        if (inputPath == nullptr || writer == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        OpenedPdf source(session.context());
        int code = source.OpenFile(inputPath, password);
        if (code != kOk) {
            return code;
        }
        int last = lastPage == -1 ? source.pageCount() - 1 : lastPage;
        if (firstPage < 0 || last < firstPage || last >= source.pageCount()) {
            return static_cast<int>(kPageOutOfRange);
        }
        DocumentHandle part(session.context());
        code = CreateEmptyPdf(session.context(), part.receive());
        if (code == kOk) {
            code = AppendPages(session.context(), part.get(), source, firstPage, last);
        }
        return code == kOk ? HandOver(session.context(), part.get(), context, writer) : code;
    });
}
