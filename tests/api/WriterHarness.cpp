/*
 * Takes a memory writer from its JSON configuration to finished bytes, with the stream callback
 * copying them into a string that outlives the writer. Statuses checked here use EXPECT, so a
 * failed one is recorded and the run goes on to release the writer.
 */
#include "WriterHarness.h"

#include <gtest/gtest.h>

namespace {
void Collect(void* userData, const unsigned char* bytes, size_t length) {
    // assign replaces what the string held, so after several calls it would hold the bytes of the
    // last one.
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), length);
}
} // namespace

std::string FinishInMemory(PdfWriter* writer, int* result) {
    std::string bytes;
    const int code = GetPdfStream(writer, Collect, &bytes);
    if (result)
        *result = code;
    return bytes;
}

std::string WriteBlankPages(const char* configJson, int pages) {
    int result = -1;
    PdfWriter* writer = PDFInitFromJsonString(configJson, RecordHostMessage, &result);
    EXPECT_EQ(result, PDF_OK);
    if (!writer)
        return {};
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(EndWritePdfPage(writer, AddPdfPage(writer, 595, 842)), PDF_OK);
    int code = -1;
    std::string bytes = FinishInMemory(writer, &code);
    EXPECT_EQ(code, PDF_OK);
    ReleasePdf(writer);
    return bytes;
}
