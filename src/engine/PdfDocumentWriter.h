#pragma once

#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "engine/OutputDigestStream.h"
#include "engine/OutputFile.h"
#include "engine/WriterOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class EncryptionHelper;

// The writing engine of one document: output, objects context and document context.
class PdfDocumentWriter {
public:
    PdfDocumentWriter();
    ~PdfDocumentWriter();
    PdfDocumentWriter(const PdfDocumentWriter&) = delete;
    PdfDocumentWriter& operator=(const PdfDocumentWriter&) = delete;

    // Starts the file output (see OutputFile) and writes the header.
    Status StartPdf(const std::string& utf8Path, int pdfVersion, const LogSettings& log,
                    const WriterOptions& options);
    // Writes into a stream owned by the caller.
    Status StartPdfStream(IByteWriterWithPosition& stream, int pdfVersion, const LogSettings& log,
                          const WriterOptions& options);
    // Writes everything that remains and completes the file output, which then takes the place of its
    // target; a writer destroyed before that leaves the target as it was.
    Status EndPdf();
    // The file EndPdf put in place.
    const platform::FileIdentity& PlacedOutput() const { return outputFile_.Placed(); }

    DocumentContext& Document() { return document_; }
    ObjectsContext& Objects() { return objects_; }

private:
    void Configure(const LogSettings& log, const WriterOptions& options);
    // The stream the objects context writes to: target itself, or for reproducible output a digest of it.
    IByteWriterWithPosition* Output(IByteWriterWithPosition& target, const WriterOptions& options);
    void SetupEncryption(const WriterOptions& options, int pdfVersion);
    Status WriteEncryptDictionary();

    OutputFile outputFile_;
    std::unique_ptr<OutputDigestStream> digest_;
    ObjectsContext objects_;
    DocumentContext document_;
    std::unique_ptr<EncryptionHelper> encryption_;
};

} // namespace kestrel
