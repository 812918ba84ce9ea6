/*
 * Creates empty PDFs and saves documents to a file, a buffer or a caller's callback. Both the file
 * and the buffer route go through WriteDocument, which takes a function that opens the output and
 * turns MuPDF errors into codes; the callback route saves to a buffer first and hands over its
 * bytes.
 */
#include "PdfAssembly.h"

#include "FileOutput.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"
#include "ReplacedFile.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cstdio>

namespace kpdfr {
namespace {

pdf_write_options WriteOptions(const SaveOptions& options) {
    pdf_write_options write = pdf_default_write_options;
    // Leaves objects that nothing refers to out of the written file.
    write.do_garbage = 1;
    if (options.encryption != nullptr) {
        write.do_encrypt = options.encryption->method;
        write.permissions = options.encryption->permissions;
        fz_strlcpy(write.upwd_utf8, options.encryption->userPassword.c_str(), sizeof(write.upwd_utf8));
        fz_strlcpy(write.opwd_utf8, options.encryption->ownerPassword.c_str(), sizeof(write.opwd_utf8));
    }
    // With a mode other than these two, the streams are written as they are.
    if (options.streamMode == KPDFR_STREAMS_UNCOMPRESS) {
        write.do_decompress = 1;
    } else if (options.streamMode == KPDFR_STREAMS_COMPRESS) {
        write.do_compress = write.do_compress_images = write.do_compress_fonts = 1;
    }
    return write;
}

// Writes the document to the output makeOutput gives (inside MuPDF's error handling) and closes it.
template <typename MakeOutput>
int WriteDocument(fz_context* ctx, pdf_document* doc, const SaveOptions& options, MakeOutput makeOutput) {
    fz_output* output = nullptr;
    int code = kOk;
    fz_var(output);
    fz_var(code);
    fz_try(ctx) {
        // This changes the document itself, so the version stays set after the save.
        doc->version = options.version;
        pdf_write_options write = WriteOptions(options);
        output = makeOutput();
        pdf_write_document(ctx, doc, output, &write);
        // Closing flushes what is still buffered and can fail, so it stands inside the try;
        // dropping alone would not report that.
        fz_close_output(ctx, output);
    }
    fz_always(ctx) {
        fz_drop_output(ctx, output);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kOutputFailed);
    }
    return code;
}

} // namespace

int CreateEmptyPdf(fz_context* ctx, pdf_document** out) {
    int code = kOk;
    fz_var(code);
    fz_try(ctx) {
        *out = pdf_create_document(ctx);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kUnsupported);
    }
    return code;
}

int SavePdfToFile(fz_context* ctx, pdf_document* doc, const SaveOptions& options, const char* path) {
    ReplacedFile file;
    if (!file.Open(path)) {
        return kOutputFailed;
    }
    FileOutputState state{file.file(), 0};
    int code = WriteDocument(ctx, doc, options, [&] { return NewFileOutput(ctx, state); });
    // Commit runs only after a complete write. A failed write returns its own code and leaves the
    // file uncommitted.
    return code == kOk && !file.Commit() ? kOutputFailed : code;
}

int HandOverPdf(fz_context* ctx, pdf_document* doc, void* context, KpdfrPdfWriter writer) {
    BufferHandle file(ctx);
    int code = SavePdfToBuffer(ctx, doc, {doc->version, KPDFR_STREAMS_PRESERVE}, file.receive());
    if (code != kOk) {
        return code;
    }
    unsigned char* bytes = nullptr;
    size_t length = fz_buffer_storage(ctx, file.get(), &bytes);
    // The bytes belong to the local buffer, so the writer may use them only during the call. It
    // reports success with 0.
    return writer(context, bytes, length) == 0 ? kOk : kOutputFailed;
}

int SavePdfToBuffer(fz_context* ctx, pdf_document* doc, const SaveOptions& options, fz_buffer** out) {
    // The buffer reaches the caller before anything is written, so *out may be set even when the
    // save fails, and the caller has to drop it then too.
    return WriteDocument(ctx, doc, options, [&] {
        *out = fz_new_buffer(ctx, 64 * 1024);
        return fz_new_output_with_buffer(ctx, *out);
    });
}

} // namespace kpdfr
