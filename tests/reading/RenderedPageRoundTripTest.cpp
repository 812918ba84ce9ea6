/*
 * Renders a page of a PDF to a DIB at four bit depths, gives that DIB unchanged to the writer as
 * an image page, and checks the finished file with outside tools. One RenderedPage goes through
 * both halves: the read callback fills it and the supply callback hands the same bytes back. The
 * image size that pdfimages lists must match the size the render reported.
 */
#include "ReadingFixtures.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

// A page rendered to a DIB is a bitmap the writer takes as it is: the layouts are the same.
namespace {

// It extends the PDF source so that one userData pointer can serve SupplySource and KeepPage,
// which the read call takes together.
struct RenderedPage : SourceOf {
    std::string dib;
    int width = 0, height = 0;
};

int KeepPage(void* userData, const unsigned char* dib, int dibSize, int, int, int width, int height, int) {
    auto* page = static_cast<RenderedPage*>(userData);
    // Copied because the bytes are needed again when the page is written, after the read call has
    // returned.
    page->dib.assign(reinterpret_cast<const char*>(dib), static_cast<size_t>(dibSize));
    page->width = width;
    page->height = height;
    return 0;
}

int SupplyRendered(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
                   unsigned int) {
    const std::string& dib = static_cast<RenderedPage*>(userData)->dib;
    // The buffer must come from the caller's allocator; a non-zero result reports the failure
    // before anything is copied.
    if (allocator(buffer, dib.size()) != 0)
        return 1;
    std::memcpy(*buffer, dib.data(), dib.size());
    *size = dib.size();
    return 0;
}

} // namespace

TEST(RenderedPageRoundTrip, EveryPixelFormatMakesAValidImagePage) {
    for (int bits : {1, 8, 24, 32}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        RenderedPage page;
        page.bytes = ForeignPdf();
        ASSERT_EQ(ReadPdfPageFromFileEx(&page, bits, 0, 50, nullptr, SupplySource, nullptr, KeepPage),
                  PDF_OK);
        ASSERT_GT(page.width, 0);
        int code = -1;
        PdfWriter* writer = PDFInitFromJsonString("{}", nullptr, &code);
        ASSERT_EQ(CreatePageFromImageDIB(writer, &page, 1, SupplyRendered), PDF_OK);
        std::string pdf;
        GetPdfStream(
            writer,
            [](void* target, const unsigned char* bytes, size_t length) {
                // assign replaces what was there, so this relies on the whole PDF arriving in one
                // call.
                static_cast<std::string*>(target)->assign(reinterpret_cast<const char*>(bytes), length);
            },
            &pdf);
        ReleasePdf(writer);
        kpdftest::TempFolder folder;
        const std::string path = folder.Path("page.pdf");
        kpdftest::WriteFile(path, pdf);
        EXPECT_EQ(kpdftest::CheckPdf(path), "");
        const std::string images = kpdftest::Run("pdfimages -list " + kpdftest::Quote(path)).output;
        // The third line is the image: page, num, type, width, height, ...
        std::istringstream lines(images);
        std::string line;
        for (int i = 0; i < 3; ++i)
            std::getline(lines, line);
        std::istringstream fields(line);
        std::string pageNumber, number, type;
        int width = 0, height = 0;
        // With no image listed the extraction fails and both stay 0, which cannot equal the
        // positive width asserted above.
        fields >> pageNumber >> number >> type >> width >> height;
        EXPECT_EQ(width, page.width) << images;
        EXPECT_EQ(height, page.height) << images;
    }
}
