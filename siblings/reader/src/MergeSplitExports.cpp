// Merging whole files and splitting page ranges out of one, each into a new PDF handed to a writer.
#include "AssembledPdf.h"
#include "ExportGuard.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "SpooledFile.h"
#include "StreamedPdfFile.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <memory>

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

// A new document written to a spooled file while it is assembled (see StreamedPdfFile); the writer
// gets the file's bytes once the document is dropped, so that the two are never in memory together.
class StreamedAssembly {
public:
    explicit StreamedAssembly(fz_context* ctx) : ctx_(ctx), assembly_(ctx) {}

    AssembledPdf& assembly() { return assembly_; }
    int Start() {
        if (!file_.Open()) {
            return kOutputFailed;
        }
        streamed_ = std::make_unique<StreamedPdfFile>(ctx_, file_.file());
        int code = assembly_.Create();
        return code == kOk ? assembly_.StreamTo(streamed_.get()) : code;
    }
    int HandOver(void* context, KpdfrPdfWriter writer) {
        int code = assembly_.FinishStreamed();
        assembly_.Clear();
        streamed_.reset();
        if (code != kOk) {
            return code;
        }
        ReturnFreedMemory();
        const unsigned char* bytes = nullptr;
        size_t length = 0;
        if (!file_.Map(bytes, length)) {
            return kOutputFailed;
        }
        return writer(context, bytes, length) == 0 ? kOk : kOutputFailed;
    }

private:
    fz_context* ctx_;
    SpooledFile file_;
    std::unique_ptr<StreamedPdfFile> streamed_;
    AssembledPdf assembly_;
};

int AppendFile(fz_context* ctx, AssembledPdf& destination, const char* path, const char* password) {
    OpenedPdf source(ctx);
    int code = source.OpenFile(path, password);
    return code == kOk ? destination.Append(source, 0, source.pageCount() - 1, path) : code;
}

// Pages first..last (last -1: the last page) of the file; the file is closed after.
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
    return part.Append(source, first, last, path);
}

} // namespace

extern "C" KPDFR_API int PdfFilesMerge(const char* const* inputPaths, const char* const* passwords, int count,
                                       void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        if (inputPaths == nullptr || count <= 0 || writer == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        StreamedAssembly merged(session.context());
        int code = merged.Start();
        for (int i = 0; code == kOk && i < count; ++i) {
            const char* password = passwords != nullptr ? passwords[i] : nullptr;
            code = AppendFile(session.context(), merged.assembly(), inputPaths[i], password);
        }
        return code == kOk ? merged.HandOver(context, writer) : code;
    });
}

extern "C" KPDFR_API int PdfFileSplit(const char* inputPath, const char* password, int firstPage,
                                      int lastPage, void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        if (inputPath == nullptr || writer == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        StreamedAssembly part(session.context());
        int code = part.Start();
        if (code == kOk) {
            code = AppendRange(session.context(), part.assembly(), inputPath, password, firstPage, lastPage);
        }
        return code == kOk ? part.HandOver(context, writer) : code;
    });
}
