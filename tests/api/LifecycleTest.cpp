/*
 * Takes writers through their whole life, from the configuration through pages and the end of the
 * document to release, both in memory and to a file. The usual order is to create the writer, add
 * and end each page, end the document or take its bytes, and release the writer. The tests also
 * refuse, repeat or leave out steps, and check the result codes, the recorded host messages and
 * what is left on disk.
 */
#include "WriterHarness.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using kpdftest::CheckPdf;
using kpdftest::CheckPdfBytes;
using kpdftest::Exists;
using kpdftest::TempFolder;

namespace {

// The 6 skips the length of "Pages:", and atoi passes over the blanks before the number. Without
// such a line, as when pdfinfo cannot read the file, the result is -1.
int PageCount(const std::string& path) {
    const std::string info = kpdftest::Run("pdfinfo " + kpdftest::Quote(path)).output;
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A failure is only recorded here, so the writer returned may be null.
PdfWriter* FileWriter(const std::string& path, const char* config = "{}") {
    int result = -1;
    PdfWriter* writer = PDFInitForFileFromJsonString(config, path.c_str(), RecordHostMessage, &result);
    EXPECT_EQ(result, PDF_OK);
    return writer;
}

} // namespace

TEST(Lifecycle, NoConfigurationGivesDefaultsAndNoInformation) {
    // The cast gives both elements one type; a bare nullptr beside a string literal would leave
    // the type of the list undeducible.
    for (const char* config : {static_cast<const char*>(nullptr), ""}) {
        const std::string bytes = WriteBlankPages(config, 1);
        EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.5") << (config ? config : "null");
        EXPECT_EQ(bytes.find("/Info"), std::string::npos) << (config ? config : "null");
        EXPECT_EQ(CheckPdfBytes(bytes), "");
    }
}

TEST(Lifecycle, ConfigurationsThatCannotBeFollowedGiveNoWriter) {
    // Each configuration comes with a part of the message it must cause. The unclosed object has
    // 13 characters, so its error is at column 14, just past the end; in the one without a comma,
    // column 37 is the quote that opens "userPassword". The last password is a character that
    // PDFDocEncoding does not have.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "Line 1, Column 1"},
        {"{\"title\": \"x\"", "Line 1, Column 14"},
        {"[1, 2]", "not a JSON object"},
        // One missing comma would otherwise cost the whole encryption.
        {"{\"encryptOptions\": {\"enabled\": true \"userPassword\": \"u\"}}", "Line 1, Column 37"},
        {"{\"pdfOutputType\": 1, \"encryptOptions\": {\"enabled\": true}}", "cannot be encrypted"},
        {"{\"encryptOptions\": {\"enabled\": true, \"userPassword\": \"\xE6\x97\xA5\"}}", "PDFDocEncoding"},
    };
    TempFolder folder;
    const std::string path = folder.Path("refused.pdf");
    for (const auto& [config, reason] : cases) {
        for (bool toFile : {false, true}) {
            // The list is shared by all tests, so it is emptied before every attempt to make the
            // count of one message exact.
            HostMessages().clear();
            int result = -1;
            PdfWriter* writer =
                toFile ? PDFInitForFileFromJsonString(config, path.c_str(), RecordHostMessage, &result)
                       : PDFInitFromJsonString(config, RecordHostMessage, &result);
            EXPECT_EQ(writer, nullptr) << config;
            EXPECT_EQ(result, PDF_ERR_INVALID_ARGUMENT) << config;
            ASSERT_EQ(HostMessages().size(), 1u) << config;
            EXPECT_NE(HostMessages()[0].find(reason), std::string::npos) << HostMessages()[0];
            EXPECT_FALSE(Exists(path)) << config;
        }
    }
}

TEST(Lifecycle, JsonConfigurationAlwaysGivesDates) {
    const std::string bytes = WriteBlankPages("{\"version\": 14, \"title\": \"Scan\"}", 2);
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
    EXPECT_NE(bytes.find("/CreationDate (D:"), std::string::npos);
    EXPECT_NE(bytes.find("/ModDate (D:"), std::string::npos);
    EXPECT_NE(bytes.find("/Title (Scan)"), std::string::npos);
    // A creation date without the D: prefix leaves only the modification date.
    const std::string hyphens = WriteBlankPages("{\"creationDate\": \"2024-01-02\"}", 1);
    // The bad date is dropped without the writer being refused, and the modification date is still
    // written.
    EXPECT_EQ(hyphens.find("/CreationDate"), std::string::npos);
    EXPECT_NE(hyphens.find("/ModDate (D:"), std::string::npos);
}

TEST(Lifecycle, MalformedUtf8InTheInformationIsReplacedAndReported) {
    TempFolder folder;
    const std::string path = folder.Path("info.pdf");
    HostMessages().clear();
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
    // and B is one.
    kpdftest::WriteFile(path, WriteBlankPages("{\"title\": \"A\xFF"
                                              "B\", \"author\": \"caf\xC3\xA9\"}",
                                              1));
    EXPECT_EQ(CheckPdf(path), "");
    const std::string info = kpdftest::Run("pdfinfo " + kpdftest::Quote(path)).output;
    // The stray byte FF comes back as U+FFFD, which is EF BF BD in UTF-8, and the letters around
    // it are kept.
    EXPECT_NE(info.find("Title:           A\xEF\xBF\xBD"
                        "B\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Author:          caf\xC3\xA9\n"), std::string::npos) << info;
    // One message only: the author is valid UTF-8 and gives no cause for a second.
    ASSERT_EQ(HostMessages().size(), 1u);
    EXPECT_NE(HostMessages()[0].find("\"title\""), std::string::npos) << HostMessages()[0];
}

TEST(Lifecycle, FileWriterWritesEveryPageInOrder) {
    TempFolder folder;
    const std::string path = folder.Path("pages.pdf");
    PdfWriter* writer = FileWriter(path);
    ASSERT_NE(writer, nullptr);
    for (int i = 0; i < 12; ++i) {
        // Width and rotation mark each page's place. The last one has i = 11, hence a width of 111
        // and, as 11 % 4 is 3, a rotation of 270.
        PdfPage* page = AddPdfPage(writer, 100 + i, 200);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(SetPdfPageRotate(writer, page, i % 4 * 90), PDF_OK);
        EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    }
    EXPECT_EQ(EndPdfFile(writer), PDF_OK);
    ReleasePdf(writer);
    EXPECT_EQ(CheckPdf(path), "");
    EXPECT_EQ(PageCount(path), 12);
    const auto sizes = kpdftest::Run("pdfinfo -f 12 -l 12 " + kpdftest::Quote(path)).output;
    EXPECT_NE(sizes.find("Page   12 size:  111 x 200 pts"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("Page   12 rot:   270"), std::string::npos) << sizes;
}

TEST(Lifecycle, OutputInAMissingFolderFailsAndLeavesNoFile) {
    TempFolder folder;
    const std::string path = folder.Path("missing/out.pdf");
    int result = -1;
    EXPECT_EQ(PDFInitForFileFromJsonString("{}", path.c_str(), nullptr, &result), nullptr);
    EXPECT_EQ(result, PDF_ERR_WRITER);
    EXPECT_FALSE(Exists(path));
    // A null path is the caller's mistake and has a code of its own, apart from that of a path
    // that cannot be opened.
    EXPECT_EQ(PDFInitForFileFromJsonString("{}", nullptr, nullptr, &result), nullptr);
    EXPECT_EQ(result, PDF_ERR_INVALID_ARGUMENT);
}

TEST(Lifecycle, AnOutputThatCannotBeOpenedIsLeftAlone) {
    // A read-only file of the host's: the writer cannot open it, and must not delete it either.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    TempFolder folder;
    const std::string path = folder.Path("read-only.pdf");
    kpdftest::WriteFile(path, "the host's own file");
    // Done after writing, since the mode would stop the test's own write as well.
    chmod(path.c_str(), 0444);
    int result = -1;
    EXPECT_EQ(PDFInitForFileFromJsonString("{}", path.c_str(), nullptr, &result), nullptr);
    EXPECT_EQ(result, PDF_ERR_WRITER);
    EXPECT_EQ(kpdftest::ReadFile(path), "the host's own file");
}

TEST(Lifecycle, EndingTwiceFailsAndTheFileIsDeletedAtRelease) {
    TempFolder folder;
    const std::string path = folder.Path("twice.pdf");
    PdfWriter* writer = FileWriter(path);
    EXPECT_EQ(EndWritePdfPage(writer, AddPdfPage(writer, 10, 10)), PDF_OK);
    EXPECT_EQ(EndPdfFile(writer), PDF_OK);
    // The second call costs the host the file, although the first one completed it: the file stays
    // on disk until the writer is released and is deleted then.
    EXPECT_EQ(EndPdfFile(writer), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_TRUE(Exists(path));
    ReleasePdf(writer);
    EXPECT_FALSE(Exists(path));
}

TEST(Lifecycle, BytesOfAFileWriterCannotBeTaken) {
    TempFolder folder;
    const std::string path = folder.Path("file.pdf");
    PdfWriter* writer = FileWriter(path);
    EXPECT_EQ(EndWritePdfPage(writer, AddPdfPage(writer, 10, 10)), PDF_OK);
    bool called = false;
    // Captures nothing, so it converts to a plain function pointer; the flag travels through the
    // user pointer instead.
    auto callback = [](void* flag, const unsigned char*, size_t) { *static_cast<bool*>(flag) = true; };
    EXPECT_EQ(GetPdfStream(writer, callback, &called), PDF_ERR_WRITER);
    EXPECT_FALSE(called);
    ReleasePdf(writer);
    EXPECT_EQ(CheckPdf(path), ""); // the document was finished all the same
}

TEST(Lifecycle, MemoryWriterHandsItsBytesOnceAndThenHasNoDocument) {
    int result = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", nullptr, &result);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(EndWritePdfPage(writer, AddPdfPage(writer, 10, 10)), PDF_OK);
    const std::string bytes = FinishInMemory(writer, &result);
    EXPECT_EQ(result, PDF_OK);
    EXPECT_EQ(CheckPdfBytes(bytes), "");
    // The first call handed the document over, so the second finds none: no bytes and an error
    // code.
    EXPECT_EQ(FinishInMemory(writer, &result), "");
    EXPECT_EQ(result, PDF_ERR_INVALID_ARGUMENT);
    PdfPage* late = AddPdfPage(writer, 10, 10); // only the handle is tested
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(EndWritePdfPage(writer, late), PDF_ERR_INVALID_ARGUMENT);
    ReleasePdf(writer);

    writer = PDFInitFromJsonString("{}", nullptr, &result);
    // A null callback is accepted, and so is a document without pages.
    EXPECT_EQ(GetPdfStream(writer, nullptr, nullptr), PDF_OK);
    ReleasePdf(writer);
}

TEST(Lifecycle, ArchivalOutputCarriesAnId) {
    const std::string bytes = WriteBlankPages("{\"pdfOutputType\": 2, \"compression\": 6}", 1);
    EXPECT_EQ(CheckPdfBytes(bytes), "");
    // PDF/A forbids encryption and requires a file identifier, which is looked for below.
    EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
    EXPECT_NE(bytes.find("/GTS_PDFA1"), std::string::npos);
    EXPECT_NE(bytes.find("/ID [ <"), std::string::npos);
    EXPECT_NE(bytes.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
}
