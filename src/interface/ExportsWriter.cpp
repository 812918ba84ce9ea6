// Exports of the writer lifecycle.
#include "interface/ExportGuard.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

#include <memory>

using namespace kestrel;

namespace {

// Shared by both init exports. A file writer without a path is refused before anything is created,
// and result may be null when the host does not want the code.
PdfWriter* InitWriter(const char* configJson, const char* outputPath, bool toFile, LogCallback log,
                      int* result) {
    int code = PDF_OK;
    WriterInstance* writer = Guarded<WriterInstance*>(nullptr, nullptr, [&]() -> WriterInstance* {
        // Installed before Create, which already writes to HostLog when it refuses a
        // configuration.
        HostLog::Install(log);
        if (toFile && !outputPath) {
            code = PDF_ERR_INVALID_ARGUMENT;
            return nullptr;
        }
        code = PDF_ERR_NO_MEMORY;
        std::unique_ptr<WriterInstance> made(WriterInstance::Create(configJson, outputPath, toFile, code));
        if (made) {
            code = PDF_ERR_NO_MEMORY; // should the handle not be recorded
            handles::Add(made.get(), HandleKind::Writer);
        }
        // Ownership passes to the host only once the handle is recorded: if Add throws, made still
        // destroys the writer.
        return made.release();
    });
    // On success code still holds the PDF_ERR_NO_MEMORY set just before Add, so the pointer
    // decides, not code.
    if (result)
        *result = writer ? PDF_OK : code;
    return reinterpret_cast<PdfWriter*>(writer);
}

} // namespace

extern "C" {

PdfWriter* PDFInitFromJsonString(const char* configJson, LogCallback log, int* result) {
    return InitWriter(configJson, nullptr, false, log, result);
}

PdfWriter* PDFInitForFileFromJsonString(const char* configJson, const char* outputPath, LogCallback log,
                                        int* result) {
    return InitWriter(configJson, outputPath, true, log, result);
}

// Does not destroy the writer, whatever the code: the handle stays recorded until ReleasePdf.
int EndPdfFile(PdfWriter* handle) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        const int code = writer->Finish();
        if (code != PDF_OK)
            writer->MarkFailed();
        return code;
    });
}

// Finish lets go of the engine, so the output is delivered at most once: after a delivery another
// call gets PDF_ERR_INVALID_ARGUMENT and no callback.
int GetPdfStream(PdfWriter* handle, StreamCallback callback, void* userData) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        const int code = writer->Finish();
        if (code != PDF_OK)
            return code;
        const OutputMemoryStream* output = writer->MemoryOutput();
        // A file writer has no memory stream, so it ends here although Finish has succeeded.
        if (!output)
            return PDF_ERR_WRITER;
        // The host gets the memory output itself: no second copy of the whole document.
        if (callback)
            callback(userData, output->Data(), output->Size());
        return PDF_OK;
    });
}

// Forgetting the handle first makes a second release, or one racing with it, do nothing.
void ReleasePdf(PdfWriter* handle) {
    // A null handle has no entry, so it is ignored too.
    if (handles::Remove(handle, HandleKind::Writer))
        GuardedVoid([&] { delete reinterpret_cast<WriterInstance*>(handle); });
}

} // extern "C"
