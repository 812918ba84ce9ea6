#include "DocumentRecipes.h"

#include "PdfCheck.h"
#include "WriterHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void DrawAndEnd(PdfWriter* writer, PdfPage* page) {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
}

} // namespace

void BlankPage(PdfWriter* writer) {
    DrawAndEnd(writer, AddPdfPage(writer, 595, 842));
}

void TextPage(PdfWriter* writer) {
    static const std::string font = kpdftest::ReadFile(KPDF_TEST_FONT);
    ASSERT_FALSE(font.empty()) << KPDF_TEST_FONT;
    PdfPage* page = AddPdfPage(writer, 300, 100);
    EXPECT_EQ(AddTextToPage(writer, page, R"({"text": "Hello, World", "position": [20, 40], "fontSize": 24})",
                            reinterpret_cast<const unsigned char*>(font.data()), font.size(), "Golden Sans"),
              PDF_OK);
    DrawAndEnd(writer, page);
}

void PathPage(PdfWriter* writer) {
    PdfPage* page = AddPdfPage(writer, 200, 200);
    EXPECT_EQ(AddPathToPage(writer, page,
                            R"({"segments": [[20,20,2,false],[180,20,0,false],[100,180,1,false],)"
                            R"([60,120,1,false],[20,20,1,true]], "fillType": 1, "lineWidth": 3,)"
                            R"( "strokeColor": [200, 30, 30], "fillColor": [30, 60, 200]})"),
              PDF_OK);
    DrawAndEnd(writer, page);
}

std::string WriteInMemory(const std::string& config, const Pages& pages) {
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config.c_str(), RecordHostMessage, &code);
    EXPECT_EQ(code, PDF_OK) << config;
    if (!writer)
        return {};
    pages(writer);
    const std::string bytes = FinishInMemory(writer, &code);
    EXPECT_EQ(code, PDF_OK);
    ReleasePdf(writer);
    return bytes;
}

std::string WriteToFile(const std::string& config, const Pages& pages, const std::string& path) {
    int code = -1;
    PdfWriter* writer = PDFInitForFileFromJsonString(config.c_str(), path.c_str(), nullptr, &code);
    EXPECT_EQ(code, PDF_OK) << config;
    if (!writer)
        return {};
    pages(writer);
    EXPECT_EQ(EndPdfFile(writer), PDF_OK);
    ReleasePdf(writer);
    return kpdftest::ReadFile(path);
}

SourceDateEpoch::SourceDateEpoch(const char* value) {
    if (const char* old = std::getenv("SOURCE_DATE_EPOCH")) {
        hadValue_ = true;
        oldValue_ = old;
    }
    if (value)
        setenv("SOURCE_DATE_EPOCH", value, 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
}

SourceDateEpoch::~SourceDateEpoch() {
    if (hadValue_)
        setenv("SOURCE_DATE_EPOCH", oldValue_.c_str(), 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
}
