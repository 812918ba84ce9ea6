// A document assembled from pages of existing files, with replaced information, written to a file.
#pragma once

#include "AssembledPdf.h"
#include "MupdfSession.h"
#include "PdfAssembly.h"

#include <mupdf/pdf.h>

#include <string>
#include <utility>
#include <vector>

namespace kpdfr {

class ReaderDocument {
public:
    ReaderDocument() = default;
    ReaderDocument(const ReaderDocument&) = delete;
    ReaderDocument& operator=(const ReaderDocument&) = delete;

    // Starts over with an empty document, no information and no encryption.
    int Create();
    // 4 unless the text is a JSON object; its string members among the eight information keys
    // replace earlier ones, and the members of its "encryptOptions" those given before (see
    // DocumentEncryption.h).
    int SetInformation(const char* json);
    // pageIndex -1 appends every page.
    int AppendPages(const char* path, const char* password, int pageIndex);
    // 4 also for an encryption password that PDFDocEncoding cannot hold.
    int Write(const char* path, int flags, int pdfVersion, int streamMode);

private:
    int ApplyInformation();
    // Written by MuPDF, then linearized or packed into object streams by libqpdf.
    int SaveFinishedByQpdf(const SaveOptions& options, int flags, const char* path);

    MupdfSession session_;
    AssembledPdf assembly_{session_.context()};
    // Index into the information keys, and the UTF-8 text.
    std::vector<std::pair<size_t, std::string>> information_;
    EncryptionRequest encryption_;
};

} // namespace kpdfr
