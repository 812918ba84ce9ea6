// PDF/A-1 (output types 1 and 2) has no transparency: what would be transparent is made opaque, and the
// host is told; PDF/A-2 keeps it.
#include "ArchivalDocuments.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"
#include "WatermarkFixtures.h"
#include "WriterHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace archivaltest;

namespace {

bool Logged(const std::vector<std::string>& messages, const std::string& part) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

// RGB of the pixel at x, y (from the top left) of page 1 rendered at 72 dpi by MuPDF.
std::vector<int> PixelAt(const std::string& pdf, int x, int y) {
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("p.pdf"), pdf);
    kpdftest::Run("mutool draw -q -r 72 -c rgb -o " + kpdftest::Quote(folder.Path("p.pnm")) + " " +
                  kpdftest::Quote(folder.Path("p.pdf")) + " 1");
    const std::string image = kpdftest::ReadFile(folder.Path("p.pnm"));
    // P6 header: magic, width, height, maximum, each followed by one white space.
    size_t at = 0;
    int fields[3] = {0, 0, 0};
    for (int field = -1; field < 3; ++field) {
        while (at < image.size() && !std::isspace(static_cast<unsigned char>(image[at])))
            ++at;
        ++at;
        if (field < 2)
            fields[field + 1] = std::atoi(image.c_str() + at);
    }
    const size_t pixel = at + (static_cast<size_t>(y) * fields[0] + x) * 3;
    if (pixel + 3 > image.size())
        return {};
    return {static_cast<unsigned char>(image[pixel]), static_cast<unsigned char>(image[pixel + 1]),
            static_cast<unsigned char>(image[pixel + 2])};
}

// A memory writer of the output type with what draw adds; the finished bytes, host messages collected.
template <typename Draw> std::string WriteArchival(int outputType, Draw draw) {
    HostMessages().clear();
    int result = -1;
    PdfWriter* writer = PDFInitFromJsonString(ArchivalConfig(outputType).c_str(), RecordHostMessage, &result);
    EXPECT_NE(writer, nullptr);
    if (!writer)
        return {};
    draw(writer);
    const std::string pdf = FinishInMemory(writer, &result);
    ReleasePdf(writer);
    EXPECT_EQ(result, PDF_OK);
    return pdf;
}

class ImageWatermarkTransparency : public testing::TestWithParam<int> {};

// A half-transparent red watermark over a white image page looks the same either way: pink.
TEST_P(ImageWatermarkTransparency, IsComposedOntoWhiteOnlyWherePdfA1ForbidsIt) {
    const int outputType = GetParam();
    const std::string pdf = WriteArchival(outputType, [](PdfWriter* writer) {
        const std::string png = SolidPng(10, 10, 255, 0, 0, 128);
        EXPECT_EQ(SetImageWatermark(writer, "{\"imageWidth\": 50, \"imageHeight\": 50, \"positionType\": 1}",
                                    reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                  PDF_OK);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(100, 100)}), PDF_OK);
    });
    const bool pdfA1 = outputType <= 2;
    EXPECT_EQ(pdf.find("/SMask") == std::string::npos, pdfA1);
    const std::vector<int> pink = PixelAt(pdf, 50, 50);
    ASSERT_EQ(pink.size(), 3u);
    EXPECT_GE(pink[0], 250);
    EXPECT_NEAR(pink[1], 127, 4);
    EXPECT_NEAR(pink[2], 127, 4);
    EXPECT_EQ(CheckArchival(pdf).output, "");
}

class AnnotationOpacity : public testing::TestWithParam<int> {};

TEST_P(AnnotationOpacity, IsDroppedWithALogLineOnlyInPdfA1) {
    const int outputType = GetParam();
    const std::string pdf = WriteArchival(outputType, [](PdfWriter* writer) {
        PdfPage* page = AddPdfPage(writer, 300, 300);
        EXPECT_EQ(
            AddAnnotationToPage(writer, page,
                                "{\"annot\": [{\"type\": \"Highlight\", \"rectangle\": [10, 10, 200, 40], "
                                "\"quadPoints\": [10, 40, 200, 40, 10, 10, 200, 10], \"opacity\": 0.4}]}"),
            PDF_OK);
        EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    });
    const bool pdfA1 = outputType <= 2;
    EXPECT_EQ(pdf.find("/CA 0.4") == std::string::npos, pdfA1);
    EXPECT_EQ(pdf.find("/Multiply") == std::string::npos, pdfA1);
    EXPECT_EQ(Logged(HostMessages(), "opacity 0.4 of a Highlight annotation was dropped"), pdfA1);
    EXPECT_EQ(CheckArchival(pdf).output, "");
}

const auto kTypes = testing::Values(1, 2, 3, 4);
std::string TypeName(const testing::TestParamInfo<int>& type) {
    return "pdfOutputType" + std::to_string(type.param);
}
INSTANTIATE_TEST_SUITE_P(OutputTypes, ImageWatermarkTransparency, kTypes, TypeName);
INSTANTIATE_TEST_SUITE_P(OutputTypes, AnnotationOpacity, kTypes, TypeName);

} // namespace
