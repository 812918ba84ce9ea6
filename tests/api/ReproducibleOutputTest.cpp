#include "DocumentRecipes.h"

#include "PdfCheck.h"
#include "TempFolder.h"
#include "WriterHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using kpdftest::Quote;

namespace {

const char kEpoch[] = "1700000000"; // 2023-11-14 22:13:20 UTC
const char kEpochDate[] = "D:20231114221320Z";

const std::string kEncrypted =
    R"("encryptOptions": {"enabled": true, "userPassword": "u", "ownerPassword": "o"})";

struct Configuration {
    const char* name;
    std::string json;
    bool encrypted;
};

const Configuration kConfigurations[] = {
    {"plain", R"({"title": "Same bytes", "author": "A"})", false},
    {"archival", R"({"pdfOutputType": 2, "title": "Same bytes", "author": "A"})", false},
    {"RC4", R"({"version": 14, "title": "Same bytes", )" + kEncrypted + "}", true},
    {"AES", R"({"version": 17, "title": "Same bytes", )" + kEncrypted + "}", true},
};

void TextAndPathPages(PdfWriter* writer) {
    TextPage(writer);
    PathPage(writer);
}

// The first /ID string of the trailer, in hexadecimal; empty when there is none.
std::string FileId(const std::string& bytes) {
    const std::string key = "/ID [ <";
    const size_t at = bytes.rfind(key);
    return at == std::string::npos ? std::string() : bytes.substr(at + key.size(), 32);
}

} // namespace

// The same calls give the same file, whether the writer keeps it in memory or writes it out: no clock, no
// path, no random encryption vector reaches the bytes.
TEST(ReproducibleOutput, FileAndMemoryGiveTheSameBytes) {
    const SourceDateEpoch epoch(kEpoch);
    kpdftest::TempFolder folder;
    for (const Configuration& configuration : kConfigurations) {
        const std::string path = folder.Path(std::string(configuration.name) + ".pdf");
        const std::string inMemory = WriteInMemory(configuration.json, TextAndPathPages);
        const std::string inFile = WriteToFile(configuration.json, TextAndPathPages, path);
        ASSERT_FALSE(inMemory.empty()) << configuration.name;
        EXPECT_TRUE(inMemory == inFile) << configuration.name;
        const std::string password = configuration.encrypted ? "--password=u " : "";
        const auto checked = kpdftest::Run("qpdf --check --stream-data=uncompress " + password + Quote(path));
        EXPECT_EQ(checked.exitCode, 0) << configuration.name << checked.output;
        const auto info = kpdftest::Run("pdfinfo -isodates -upw u " + Quote(path));
        EXPECT_NE(info.output.find("2023-11-14T22:13:20"), std::string::npos)
            << configuration.name << info.output;
        if (!configuration.encrypted) {
            EXPECT_NE(inMemory.find(std::string("/CreationDate (") + kEpochDate + ")"), std::string::npos);
        }
        if (configuration.encrypted || configuration.json.find("pdfOutputType") != std::string::npos) {
            EXPECT_FALSE(FileId(inMemory).empty()) << configuration.name;
        }
    }
}

TEST(ReproducibleOutput, XmpDatesFollowTheEpoch) {
    const SourceDateEpoch epoch(kEpoch);
    const std::string bytes = WriteInMemory(R"({"pdfOutputType": 4})", BlankPage);
    EXPECT_NE(bytes.find("<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>"), std::string::npos);
    EXPECT_NE(bytes.find("<xmp:ModifyDate>2023-11-14T22:13:20Z</xmp:ModifyDate>"), std::string::npos);
}

// A fixed clock must not make different documents alike: the ID follows what the document holds, and
// for an encrypted one (whose ID is fixed before the pages) the document information.
TEST(ReproducibleOutput, TheIdFollowsTheContent) {
    const SourceDateEpoch epoch(kEpoch);
    const std::string archival = R"({"pdfOutputType": 2, "title": "T"})";
    EXPECT_NE(FileId(WriteInMemory(archival, BlankPage)), FileId(WriteInMemory(archival, PathPage)));
    const std::string first = WriteInMemory(R"({"title": "first", )" + kEncrypted + "}", BlankPage);
    const std::string second = WriteInMemory(R"({"title": "second", )" + kEncrypted + "}", BlankPage);
    EXPECT_NE(FileId(first), FileId(second));
    EXPECT_FALSE(FileId(first).empty());
}

// Without the variable the ID still takes the output path (and the clock) in.
TEST(ReproducibleOutput, WithoutTheVariableTheIdNamesTheOutput) {
    const SourceDateEpoch unset(nullptr);
    kpdftest::TempFolder folder;
    const std::string archival = R"({"pdfOutputType": 2})";
    const std::string inMemory = WriteInMemory(archival, BlankPage);
    const std::string inFile = WriteToFile(archival, BlankPage, folder.Path("archival.pdf"));
    EXPECT_NE(FileId(inMemory), FileId(inFile));
}

// A value that is not a count of seconds is reported and ignored: the dates come from the clock.
TEST(ReproducibleOutput, AMalformedValueIsReportedAndIgnored) {
    for (const char* value : {"", "17e8", "-5", "1.5", " 1700000000", "253402300800", "0x10"}) {
        const SourceDateEpoch epoch(value);
        HostMessages().clear();
        const std::string bytes = WriteInMemory("{}", BlankPage);
        ASSERT_EQ(HostMessages().size(), 1u) << value;
        EXPECT_NE(HostMessages()[0].find(std::string("SOURCE_DATE_EPOCH \"") + value + "\""),
                  std::string::npos)
            << HostMessages()[0];
        EXPECT_EQ(bytes.find("D:1970"), std::string::npos) << value;
        EXPECT_EQ(bytes.find("D:9999"), std::string::npos) << value;
        EXPECT_NE(bytes.find("/CreationDate (D:"), std::string::npos) << value;
    }
}

// Merging, splitting and rewriting add no time of their own, and an identifier only from the content: an
// input without any gives outputs that MuPDF writes without any, and the files libqpdf finishes
// (linearized, object streams) come out the same every time.
TEST(ReproducibleOutput, TheReaderAddsNoDateAndNoIdentifierOfItsOwn) {
    kpdftest::TempFolder folder;
    const std::string input = folder.Path("in.pdf");
    const auto annotatedPages = [](PdfWriter* writer) {
        for (int i = 0; i < 2; ++i) {
            PdfPage* page = AddPdfPage(writer, 300, 300);
            EXPECT_EQ(AddAnnotationToPage(writer, page,
                                          R"({"annot": [{"type": "Text", "rectangle": [10, 10, 30, 30],)"
                                          R"( "contents": "note"}, {"type": "Square", "rectangle": [50, 50,)"
                                          R"( 90, 90], "color": [0, 0, 255]}]})"),
                      PDF_OK);
            EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
        }
    };
    // No configuration gives no information dictionary at all.
    const std::string written = WriteToFile("", annotatedPages, input);
    ASSERT_EQ(written.find("Date"), std::string::npos);
    const char* inputs[] = {input.c_str(), input.c_str()};
    ASSERT_EQ(MergePdfFiles(folder.Path("merged.pdf").c_str(), inputs, nullptr, 2), PDF_OK);
    ASSERT_EQ(SplitPdfFile(input.c_str(), nullptr, 1, folder.Path("split.pdf").c_str(), -1), PDF_OK);
    const auto rewrite = [&](int flags, const std::string& name) {
        PdfReaderDocument* document = PDFCore_Init();
        ASSERT_EQ(PDFCore_CreateDocument(document, R"({"title": "rewritten"})"), PDF_OK);
        ASSERT_EQ(PDFCore_MergePdfPages(document, input.c_str(), nullptr, -1), PDF_OK);
        EXPECT_EQ(PDFCore_WriteDocument(document, folder.Path(name).c_str(), flags), PDF_OK) << flags;
        PDFCore_Destroy(document);
    };
    rewrite(0, "rewritten.pdf");
    for (const char* name : {"merged.pdf", "split.pdf", "rewritten.pdf"}) {
        const std::string bytes = kpdftest::ReadFile(folder.Path(name));
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes.find("/ID"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("Date"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("/M "), std::string::npos) << name;
        EXPECT_EQ(bytes.find("/M("), std::string::npos) << name;
    }
    const int linearized = PDF_WRITE_LINEARIZE, packed = PDF_WRITE_OBJECT_STREAMS;
    const int finishings[] = {linearized, packed, linearized | packed};
    for (int flags : finishings)
        rewrite(flags, "first" + std::to_string(flags) + ".pdf");
    // An identifier made from the clock would change with the second: the second files are written in
    // a later one.
    for (const std::time_t start = std::time(nullptr); std::time(nullptr) == start;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int flags : finishings) {
        rewrite(flags, "second" + std::to_string(flags) + ".pdf");
        const std::string bytes = kpdftest::ReadFile(folder.Path("first" + std::to_string(flags) + ".pdf"));
        ASSERT_FALSE(bytes.empty()) << flags;
        EXPECT_TRUE(bytes == kpdftest::ReadFile(folder.Path("second" + std::to_string(flags) + ".pdf")))
            << flags;
        EXPECT_NE(bytes.find("/ID"), std::string::npos) << flags; // the identifier of the finished file
        EXPECT_EQ(bytes.find("Date"), std::string::npos) << flags;
    }
}
