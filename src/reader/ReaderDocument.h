#pragma once

#include <kestrelpdf/kestrelpdfr.h>

#include <string>

namespace kestrel {

// A document assembled from pages of existing PDFs by the reader library, behind the PDFCore exports.
struct ReaderDocument {
    std::string documentInfo; // JSON object text for the reader's /Info
    KpdfrReader* readerHandle = nullptr;
    int pdfVersion = 15;

    // "version", the information keys and "encryptOptions" of a JSON object; keys of other types change
    // nothing.
    void ApplyReaderInfo(const std::string& json);
};

} // namespace kestrel
