/*
 * Starts a PDF engine on an in-memory stream and ends it in Finish; a failing status is recorded
 * as a test failure but does not stop the test.
 */
#include "MemoryDocument.h"

#include <gtest/gtest.h>

MemoryDocument::MemoryDocument(int pdfVersion, bool compressStreams,
                               const kestrel::EncryptionOptions& encryption) {
    kestrel::WriterOptions options;
    options.compressStreams = compressStreams;
    options.encryption = encryption;
    EXPECT_EQ(engine_.StartPdfStream(output_, pdfVersion, kestrel::LogSettings(), options),
              kestrel::Status::Success);
}

std::string MemoryDocument::Finish() {
    EXPECT_EQ(engine_.EndPdf(), kestrel::Status::Success);
    return output_.Bytes();
}
