// An input PDF opened with MuPDF, authenticated, with its page count.
#pragma once

#include "XrefSurvey.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

namespace kpdfr {

class OpenedPdf {
public:
    explicit OpenedPdf(fz_context* ctx) : ctx_(ctx) {}
    ~OpenedPdf();
    OpenedPdf(const OpenedPdf&) = delete;
    OpenedPdf& operator=(const OpenedPdf&) = delete;

    // The bytes stay the caller's and must outlive this object. 4 for null data or a size that is not
    // positive, 801 for bytes MuPDF cannot make a document of (or only an empty one after repair), 802
    // for a missing or wrong password. A document opened is never repaired later: reading it cannot
    // change the objects already found.
    int OpenMemory(const void* data, long long size, const char* password);
    // Reads the file as the document needs its parts, so it must stay as it is while this object lives;
    // 411 when it cannot be read, 801 when it is empty.
    int OpenFile(const char* path, const char* password);

    pdf_document* pdf() const { return doc_; }
    fz_document* document() const { return &doc_->super; }
    // The pages that can be found, which a damaged /Count may overstate.
    int pageCount() const { return pageCount_; }
    bool encrypted() const { return encrypted_; }
    // The length of the file's bytes.
    long long size() const { return size_; }

private:
    int OpenSource(long long size, const char* password);
    // Opens and authenticates doc_ from the file or the bytes, dropping any document before.
    int Open(const char* password);
    int SettleRepair(const char* password);
    bool RebuildKeepsEverything(pdf_document* byTable, const XrefSurvey& table);
    int CountPages();
    int Authenticate(const char* password);

    fz_context* ctx_;
    pdf_document* doc_ = nullptr;
    std::string path_; // empty: the bytes at data_
    const void* data_ = nullptr;
    int pageCount_ = 0;
    long long size_ = 0;
    bool encrypted_ = false;
};

} // namespace kpdfr
