#include "OpenedPdf.h"

#include "FileBytes.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"

#include <algorithm>

namespace kpdfr {
namespace {

// A reference to an object the file does not have is no page; an object the file has is one, even when
// it cannot be read (callers refuse those).
bool IsPageInFile(fz_context* ctx, pdf_document* doc, pdf_obj* page) {
    if (pdf_is_dict(ctx, page)) {
        return true;
    }
    int num = pdf_is_indirect(ctx, page) ? pdf_to_num(ctx, page) : 0;
    pdf_xref_entry* entry =
        num > 0 && num < pdf_xref_len(ctx, doc) ? pdf_get_xref_entry(ctx, doc, num) : nullptr;
    return entry != nullptr && (entry->type == 'n' || entry->type == 'o');
}

bool PageExists(fz_context* ctx, pdf_document* doc, int pageIndex) {
    bool exists = false;
    fz_var(exists);
    fz_try(ctx) {
        exists = IsPageInFile(ctx, doc, pdf_lookup_page_obj(ctx, doc, pageIndex));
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
    long long size = 0;
    int code = RegularFileSize(path, size);
    if (code != kOk) {
        return code;
    }
    // An empty file is a file without a PDF in it, not a request without data.
    if (size == 0) {
        return kNotPdf;
    }
    path_ = path;
    data_ = nullptr;
    return OpenSource(size, password);
}

int OpenedPdf::OpenMemory(const void* data, long long size, const char* password) {
    if (data == nullptr || size <= 0) {
        return kInvalidArgument;
    }
    path_.clear();
    data_ = data;
    return OpenSource(size, password);
}

int OpenedPdf::OpenSource(long long size, const char* password) {
    if (ctx_ == nullptr) {
        return kNoMemory;
    }
    size_ = size;
    int code = Open(password);
    if (code == kOk) {
        code = SettleRepair(password);
    }
    return code == kOk ? CountPages() : code;
}

int OpenedPdf::Open(const char* password) {
    pdf_drop_document(ctx_, doc_);
    doc_ = nullptr;
    fz_stream* stream = nullptr;
    int code = kOk;
    fz_var(stream);
    fz_var(code);
    fz_try(ctx_) {
        stream = path_.empty() ? fz_open_memory(ctx_, static_cast<const unsigned char*>(data_),
                                                static_cast<size_t>(size_))
                               : fz_open_file(ctx_, path_.c_str());
        doc_ = pdf_open_document_with_stream(ctx_, stream);
        code = Authenticate(password);
    }
    fz_always(ctx_) {
        fz_drop_stream(ctx_, stream);
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kNotPdf);
    }
    return code;
}

int OpenedPdf::CountPages() {
    int code = kOk;
    fz_var(code);
    fz_try(ctx_) {
        pageCount_ = TrustedPageCount(ctx_, doc_);
        // Repair turns any bytes into some document; one without pages is not a PDF we can use.
        if (pageCount_ <= 0 && pdf_was_repaired(ctx_, doc_)) {
            code = kNotPdf;
        }
    }
    fz_catch(ctx_) {
        code = CodeForCaughtError(ctx_, kNotPdf);
    }
    return code;
}

// MuPDF rebuilds the cross-reference table from the file the first time it meets an object that is not
// where the table says, in the middle of whatever it is doing: objects found before are then stale, and a
// rebuild that fails (a broken object before the trailer ends its scan) leaves a document without
// objects, whose pages come out empty. So when an object is out of place, the file is read both ways
// before anything else: rebuilt, and by its table with no rebuild ever (an object out of place then reads
// as null). The rebuilt document is kept when it has every page and object the table has.
int OpenedPdf::SettleRepair(const char* password) {
    XrefSurvey table;
    bool settled = true;
    fz_var(table);
    fz_var(settled);
    fz_try(ctx_) {
        if (!pdf_was_repaired(ctx_, doc_)) {
            table = SurveyXref(ctx_, doc_);
            settled = table.firstMisplaced == 0;
        }
    }
    fz_catch(ctx_) {
        return CodeForCaughtError(ctx_, kOk); // a survey cut short leaves the document as MuPDF opened it
    }
    if (settled) {
        return kOk;
    }
    doc_->repair_attempted = 1; // MuPDF's own mark of a document it does not rebuild (again)
    pdf_document* byTable = doc_;
    doc_ = nullptr;
    int code = Open(password);
    if (code == kOk && RebuildKeepsEverything(byTable, table)) {
        pdf_drop_document(ctx_, byTable);
        return kOk;
    }
    pdf_drop_document(ctx_, doc_);
    doc_ = byTable;
    return code == kNoMemory ? code : kOk;
}

bool OpenedPdf::RebuildKeepsEverything(pdf_document* byTable, const XrefSurvey& table) {
    bool kept = false;
    fz_var(kept);
    fz_try(ctx_) {
        fz_try(ctx_) {
            pdf_drop_obj(ctx_, pdf_load_object(ctx_, doc_, table.firstMisplaced));
        }
        fz_catch(ctx_) {
            fz_rethrow_if(ctx_, FZ_ERROR_MEMORY);
        }
        kept = pdf_was_repaired(ctx_, doc_) && SurveyXref(ctx_, doc_).objectsInUse >= table.objectsInUse &&
               TrustedPageCount(ctx_, doc_) >= TrustedPageCount(ctx_, byTable);
    }
    fz_catch(ctx_) {
        kept = false;
    }
    return kept;
}

// Called inside the caller's fz_try. A password given for an encrypted file must be one of its two, also
// when the file opens without one (its user password is empty), as other readers refuse it then too; an
// empty password is the empty user password. A file that is not encrypted takes any password.
int OpenedPdf::Authenticate(const char* password) {
    encrypted_ = pdf_dict_get(ctx_, pdf_trailer(ctx_, doc_), PDF_NAME(Encrypt)) != nullptr;
    bool given = password != nullptr && *password != 0;
    if (!pdf_needs_password(ctx_, doc_) && !(encrypted_ && given)) {
        return kOk;
    }
    if (password == nullptr || !pdf_authenticate_password(ctx_, doc_, password)) {
        return kPassword;
    }
    return kOk;
}

} // namespace kpdfr
