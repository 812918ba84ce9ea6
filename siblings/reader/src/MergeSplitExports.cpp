// Merging whole files and splitting page ranges out of one, each into a new PDF handed to a writer.
#include "AssembledPdf.h"
#include "ExportGuard.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "PdfAssembly.h"
#include <kestrelpdf/kestrelpdfr.h>

using namespace kpdfr;

namespace {

int HandOver(fz_context* ctx, AssembledPdf& assembly, void* context, KpdfrPdfWriter writer) {
    int code = assembly.Finish();
    if (code != kOk) {
        return code;
    }
    BufferHandle file(ctx);
    pdf_document* doc = assembly.pdf();
    code = SavePdfToBuffer(ctx, doc, {doc->version, KPDFR_STREAMS_PRESERVE}, file.receive());
    if (code != kOk) {
        return code;
    }
    unsigned char* bytes = nullptr;
    size_t length = fz_buffer_storage(ctx, file.get(), &bytes);
    return writer(context, bytes, length) == 0 ? kOk : kOutputFailed;
}

int AppendFile(fz_context* ctx, AssembledPdf& destination, const char* path, const char* password) {
    OpenedPdf source(ctx);
    int code = source.OpenFile(path, password);
    return code == kOk ? destination.Append(source, 0, source.pageCount() - 1, path) : code;
}

} // namespace

extern "C" KPDFR_API int PdfFilesMerge(const char* const* inputPaths, const char* const* passwords, int count,
                                       void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        if (inputPaths == nullptr || count <= 0 || writer == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        AssembledPdf merged(session.context());
        int code = merged.Create();
        for (int i = 0; code == kOk && i < count; ++i) {
            const char* password = passwords != nullptr ? passwords[i] : nullptr;
            code = AppendFile(session.context(), merged, inputPaths[i], password);
        }
        return code == kOk ? HandOver(session.context(), merged, context, writer) : code;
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
        AssembledPdf part(session.context());
        code = part.Create();
        if (code == kOk) {
            code = part.Append(source, firstPage, last, inputPath);
        }
        return code == kOk ? HandOver(session.context(), part, context, writer) : code;
    });
}
