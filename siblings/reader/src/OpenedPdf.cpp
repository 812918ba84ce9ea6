#include "OpenedPdf.h"

#include "FileBytes.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"

#include <algorithm>

namespace kpdfr {
namespace {

bool PageExists(fz_context* ctx, pdf_document* doc, int pageIndex) {
    bool exists = false;
    fz_var(exists);
    fz_try(ctx) {
        pdf_lookup_page_obj(ctx, doc, pageIndex);
        exists = true;
    }
    fz_catch(ctx) {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
            fz_rethrow(ctx);
        }
    }
    return exists;
}

// The page tree's /Count comes from the file. A lying one must not make callers allocate for, or
// walk through, millions of pages that are not there: every page is an object of its own, and the
// last page counted must be found. Between a page that is found and one that is not, the count
// is narrowed by halving.
int TrustedPageCount(fz_context* ctx, pdf_document* doc) {
    int count = std::min(pdf_count_pages(ctx, doc), pdf_xref_len(ctx, doc));
    if (count <= 0 || PageExists(ctx, doc, count - 1)) {
        return std::max(count, 0);
    }
    if (!PageExists(ctx, doc, 0)) {
        return 0;
    }
    int found = 0;
    int missing = count - 1;
    while (missing - found > 1) {
        int middle = found + (missing - found) / 2;
        (PageExists(ctx, doc, middle) ? found : missing) = middle;
    }
    return found + 1;
}

} // namespace

OpenedPdf::~OpenedPdf() {
    pdf_drop_document(ctx_, doc_);
}

int OpenedPdf::OpenFile(const char* path, const char* password) {
    int code = ReadWholeFile(path, fileBytes_);
    if (code != kOk) {
        return code;
    }
    // An empty file is a file without a PDF in it, not a request without data.
    if (fileBytes_.empty()) {
        return kNotPdf;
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
            pageCount_ = TrustedPageCount(ctx_, doc_);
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
