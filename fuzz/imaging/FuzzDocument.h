#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>

// A memory writer with one page for a harness to draw on; finishing reads every byte of the document so
// that the sanitizers see what was written.
class FuzzDocument {
public:
    explicit FuzzDocument(const char* config = "{}") {
        int code = 0;
        writer_ = PDFInitFromJsonString(config, nullptr, &code);
        page_ = AddPdfPage(writer_, 200, 200);
    }
    ~FuzzDocument() {
        EndWritePdfPage(writer_, page_);
        unsigned sum = 0;
        GetPdfStream(writer_, Touch, &sum);
        ReleasePdf(writer_);
    }
    FuzzDocument(const FuzzDocument&) = delete;
    FuzzDocument& operator=(const FuzzDocument&) = delete;

    PdfWriter* Writer() const { return writer_; }
    PdfPage* Page() const { return page_; }

private:
    static void Touch(void* userData, const unsigned char* bytes, size_t length) {
        auto* sum = static_cast<unsigned*>(userData);
        for (size_t i = 0; i < length; ++i)
            *sum += bytes[i];
    }

    PdfWriter* writer_ = nullptr;
    PdfPage* page_ = nullptr;
};
