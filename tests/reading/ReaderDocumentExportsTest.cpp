/*
 * Builds documents through the PDFCore calls and checks the written files with qpdf and pdfinfo. A
 * document handle goes through the same order in these tests: init, configuration as JSON, merged
 * pages, write, destroy. The file is inspected after the handle is gone, so the checks see what
 * reached the disk.
 */
#include "ReadingFixtures.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using kpdftest::Quote;

namespace {
std::string PdfVersion(const std::string& info) {
    const size_t at = info.find("PDF version:");
    if (at == std::string::npos)
        return {};
    // The label is 12 characters long, so the search starts just behind it and skips the padding:
    // "PDF version:     1.7" gives "1.7".
    const size_t start = info.find_first_not_of(' ', at + 12);
    return info.substr(start, info.find('\n', start) - start);
}
} // namespace

TEST(ReaderDocumentExports, AssemblesPagesWithVersionAndInformation) {
    kpdftest::TempFolder folder;
    PdfReaderDocument* document = PDFCore_Init();
    ASSERT_NE(document, nullptr);
    // The version comes as a string here, and the author is a number to show that a value of the
    // wrong type does not make the call fail.
    ASSERT_EQ(
        PDFCore_CreateDocument(document, "{\"version\": \"1.7\", \"title\": \"Assembled\", \"author\": 5}"),
        PDF_OK);
    ASSERT_EQ(PDFCore_MergePdfPages(document, ForeignPdf(), nullptr, 0), PDF_OK);
    // Index 0 above added one page; -1 adds all of them, hence the 1 + N pages expected below.
    ASSERT_EQ(PDFCore_MergePdfPages(document, ForeignPdf(), nullptr, -1), PDF_OK);
    const std::string output = folder.Path("assembled.pdf");
    ASSERT_EQ(PDFCore_WriteDocument(document, output.c_str(), 0), PDF_OK);
    PDFCore_Destroy(document);
    EXPECT_EQ(kpdftest::Run("qpdf --check " + Quote(output)).exitCode, 0);
    EXPECT_EQ(PdfinfoPages(output), 1 + PdfinfoPages(ForeignPdf()));
    const std::string info = kpdftest::Run("pdfinfo " + Quote(output)).output;
    EXPECT_NE(info.find("Assembled"), std::string::npos) << info;
    EXPECT_EQ(PdfVersion(info), "1.7");
}

TEST(ReaderDocumentExports, VersionRulesAndUnbalancedInformation) {
    kpdftest::TempFolder folder;
    PdfReaderDocument* document = PDFCore_Init();
    // The three calls configure the same document in turn, with the version as 18 and then as 1.5.
    // The later version replaces the earlier one, while the title survives.
    EXPECT_EQ(PDFCore_CreateDocument(document, "{\"version\": 18, \"title\": \"Kept\"}"), PDF_OK);
    EXPECT_EQ(PDFCore_CreateDocument(document, "{\"version\": 1.5}"), PDF_OK);   // no string keys: title kept
    EXPECT_EQ(PDFCore_CreateDocument(document, "{\"title\": \"Lost\""), PDF_OK); // not read at all
    EXPECT_EQ(PDFCore_MergePdfPages(document, ForeignPdf(), nullptr, 0), PDF_OK);
    const std::string output = folder.Path("versioned.pdf");
    ASSERT_EQ(PDFCore_WriteDocument(document, output.c_str(), 0), PDF_OK);
    PDFCore_Destroy(document);
    const std::string info = kpdftest::Run("pdfinfo " + Quote(output)).output;
    EXPECT_EQ(PdfVersion(info), "1.5");
    EXPECT_NE(info.find("Kept"), std::string::npos) << info;
    EXPECT_EQ(info.find("Lost"), std::string::npos) << info;
}

// The writer configuration's "encryptOptions" protect the written file; the version chooses AES-128.
TEST(ReaderDocumentExports, EncryptsWithTheWritersSettings) {
    kpdftest::TempFolder folder;
    PdfReaderDocument* document = PDFCore_Init();
    ASSERT_EQ(PDFCore_CreateDocument(document, R"({"version": 17, "encryptOptions": {"enabled": true,
        "userPassword": "reader", "ownerPassword": "admin", "userPermissionFlags": 4}})"),
              PDF_OK);
    ASSERT_EQ(PDFCore_MergePdfPages(document, ForeignPdf(), nullptr, 0), PDF_OK);
    const std::string output = folder.Path("protected.pdf");
    ASSERT_EQ(PDFCore_WriteDocument(document, output.c_str(), 0), PDF_OK);
    PDFCore_Destroy(document);
    const std::string encryption =
        kpdftest::Run("qpdf --show-encryption --password=admin " + Quote(output)).output;
    // Permission flag 4 allows printing. With the reserved bits that the PDF standard wants set, P
    // is -4096 + 192 + 4 = -3900.
    EXPECT_NE(encryption.find("R = 4\nP = -3900\nUser password = reader"), std::string::npos) << encryption;
    EXPECT_EQ(kpdftest::Run("qpdf --check --password=reader " + Quote(output)).exitCode, 0);
    // Without a password pdfinfo cannot open the file, which shows that the user password is
    // really required.
    EXPECT_EQ(kpdftest::Run("pdfinfo " + Quote(output)).exitCode, 1);
}
