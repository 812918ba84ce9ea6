#include "OpenedPdf.h"

#include "FileBytes.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"

namespace kpdfr {

OpenedPdf::~OpenedPdf() {
    pdf_drop_document(ctx_, doc_);
}

int OpenedPdf::OpenFile(const char* path, const char* password) {
    int code = ReadWholeFile(path, fileBytes_);
    if (code != kOk) {
        return code;
    }
    return OpenMemory(fileBytes_.data(), static_cast<long long>(fileBytes_.size()), password);
}

int OpenedPdf::OpenMemory(const void* data, long long size, const char* password) {
    if (data == nullptr || size <= 0) {
        return kInvalidArgument;
    }
    if (ctx_ == nullptr) {
        return kNoMemory;
    }
    fz_stream* stream = nullptr;
    int code = kOk;
    fz_var(stream);
    fz_var(code);
    fz_try(ctx_) {
        stream = fz_open_memory(ctx_, static_cast<const unsigned char*>(data), static_cast<size_t>(size));
        doc_ = pdf_open_document_with_stream(ctx_, stream);
        code = Authenticate(password);
        if (code == kOk) {
            pageCount_ = pdf_count_pages(ctx_, doc_);
            // Repair turns any bytes into some document; one without pages is not a PDF we can use.
            if (pageCount_ <= 0 && pdf_was_repaired(ctx_, doc_)) {
                code = kNotPdf;
            }
        }
    }
    fz_always(ctx_) {
        fz_drop_stream(ctx_, stream);
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kNotPdf);
    }
    return code;
}

// Called inside the caller's fz_try.
int OpenedPdf::Authenticate(const char* password) {
    encrypted_ = pdf_dict_get(ctx_, pdf_trailer(ctx_, doc_), PDF_NAME(Encrypt)) != nullptr;
    if (!pdf_needs_password(ctx_, doc_)) {
        return kOk;
    }
    if (password == nullptr || !pdf_authenticate_password(ctx_, doc_, password)) {
        return kPassword;
    }
    return kOk;
}

} // namespace kpdfr
