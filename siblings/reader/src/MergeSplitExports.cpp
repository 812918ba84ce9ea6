// Merging whole files and splitting page ranges out of one, each into a new PDF handed to a writer.
#include "AssembledPdf.h"
#include "ExportGuard.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "PdfAssembly.h"
#include "SpooledFile.h"
#include <kestrelpdf/kestrelpdfr.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace kpdfr;

namespace {

// What the dropped document took goes back to the system before the file is read back, instead of
// staying in the process beside it.
void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The file is written to a spooled file and the document dropped before the writer gets the bytes, so
// that the document and its file are never in memory together.
int HandOver(fz_context* ctx, AssembledPdf& assembly, void* context, KpdfrPdfWriter writer) {
    int code = assembly.Finish();
    if (code != kOk) {
        return code;
    }
    SpooledFile file;
    if (!file.Open()) {
        return kOutputFailed;
    }
    pdf_document* doc = assembly.pdf();
    code = SavePdfToStream(ctx, doc, {doc->version, KPDFR_STREAMS_PRESERVE}, file.file());
    assembly.Clear();
    if (code != kOk) {
        return code;
    }
    ReturnFreedMemory();
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    if (!file.Map(bytes, length)) {
        return kOutputFailed;
    }
    return writer(context, bytes, length) == 0 ? kOk : kOutputFailed;
}

int AppendFile(fz_context* ctx, AssembledPdf& destination, const char* path, const char* password) {
    OpenedPdf source(ctx);
    int code = source.OpenFile(path, password);
    return code == kOk ? destination.Append(source, 0, source.pageCount() - 1, path) : code;
}

// A new document of pages first..last (last -1: the last page) of the file; the file is closed after.
int AppendRange(fz_context* ctx, AssembledPdf& part, const char* path, const char* password, int first,
                int last) {
    OpenedPdf source(ctx);
    int code = source.OpenFile(path, password);
    if (code != kOk) {
        return code;
    }
    if (last == -1) {
        last = source.pageCount() - 1;
    }
    if (first < 0 || last < first || last >= source.pageCount()) {
        return kPageOutOfRange;
    }
    code = part.Create();
    return code == kOk ? part.Append(source, first, last, path) : code;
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
        AssembledPdf part(session.context());
        int code = AppendRange(session.context(), part, inputPath, password, firstPage, lastPage);
        return code == kOk ? HandOver(session.context(), part, context, writer) : code;
    });
}
