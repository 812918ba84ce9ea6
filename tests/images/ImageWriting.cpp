/*
 * Drives the writer's C interface through whole documents for the image tests: a writer is set up
 * from JSON, images become pages or are placed on one, and the result is finished, saved and
 * checked. Both ways in end in Finish, which also releases the writer, so nothing may use it
 * afterwards. The code of the image call travels into Written unjudged, which lets a test expect
 * an error, while a document that fails the checkers fails the test here.
 */
#include "ImageWriting.h"

#include "PdfCheck.h"

#include "../api/WriterHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace imagetest {

int BufferSource::Supply(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                         unsigned int count, unsigned int index) {
    auto* source = static_cast<BufferSource*>(userData);
    // Comes before the range check, so a failure can also be injected at an index past the list.
    // With failAt at -1 no ordinary index matches.
    if (int(index) == source->failAt)
        return source->failCode;
    // Past the end this reports success and leaves buffer and size as the caller set them.
    if (index >= source->buffers.size() || index >= count)
        return 0;
    const std::string& bytes = source->buffers[index];
    if (allocator(buffer, bytes.size()) != 0)
        return 1;
    std::memcpy(*buffer, bytes.data(), bytes.size());
    *size = bytes.size();
    return 0;
}

namespace {

Written Finish(PdfWriter* writer, const std::string& folder, int result) {
    Written written;
    written.result = result;
    // The bytes must be taken before ReleasePdf, which ends the writer's life.
    written.bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    // Shared by all calls in the process, so several documents in one folder get different names
    // and a test can still read an earlier one.
    static int counter = 0;
    written.path = folder + "/written" + std::to_string(++counter) + ".pdf";
    kpdftest::WriteFile(written.path, written.bytes);
    EXPECT_EQ(kpdftest::CheckPdf(written.path), "");
    return written;
}

} // namespace

Written MakePages(const std::string& folder, const char* config, const std::vector<std::string>& buffers,
                  Source source) {
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    EXPECT_EQ(code, PDF_OK);
    BufferSource supply{buffers};
    const unsigned count = static_cast<unsigned>(buffers.size());
    int result = -1;
    switch (source) {
    case Source::Dib:
        result = CreatePageFromImageDIB(writer, &supply, count, BufferSource::Supply);
        break;
    case Source::File:
        result = CreatePageFromImageFile(writer, &supply, count, BufferSource::Supply);
        break;
    case Source::Stream:
        result = CreatePageFromImageFileStream(writer, &supply, count, BufferSource::Supply);
        break;
    }
    // A blank last page keeps documents whose images were all refused readable by the checkers.
    EndWritePdfPage(writer, AddPdfPage(writer, 100, 100));
    return Finish(writer, folder, result);
}

Written PlaceImage(const std::string& folder, const char* config, const char* placement,
                   const std::string& bytes, int compression, bool encoded, double pageWidth,
                   double pageHeight) {
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    EXPECT_EQ(code, PDF_OK);
    PdfPage* page = AddPdfPage(writer, pageWidth, pageHeight);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Only the encoded call takes the length as size_t; the DIB call takes an int.
    const int result = encoded ? AddImageToPage(writer, page, placement, data, bytes.size(), compression)
                               : AddDIBToPage(writer, page, placement, data, int(bytes.size()), compression);
    EndWritePdfPage(writer, page);
    return Finish(writer, folder, result);
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace imagetest
