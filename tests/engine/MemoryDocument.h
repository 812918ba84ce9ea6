#pragma once

#include "engine/OutputStringBufferStream.h"
#include "engine/PdfDocumentWriter.h"

#include <string>

// An engine writing into memory, for tests that build documents object by object.
class MemoryDocument {
public:
    explicit MemoryDocument(int pdfVersion = 15, bool compressStreams = true,
                            const kestrel::EncryptionOptions& encryption = kestrel::EncryptionOptions());
    kestrel::DocumentContext& Document() { return engine_.Document(); }
    kestrel::ObjectsContext& Objects() { return engine_.Objects(); }
    // Finishes the document and returns all its bytes.
    std::string Finish();
    const std::string& BytesSoFar() const { return output_.Bytes(); }

private:
    kestrel::OutputStringBufferStream output_;
    kestrel::PdfDocumentWriter engine_;
};
