// The reader document: pages appended from files, information replaced, written with options.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <memory>
#include <sstream>

namespace readertest {
namespace {

struct ReaderDeleter {
    void operator()(KpdfrReader* reader) const { DestroyPdfReader(reader); }
};
using Reader = std::unique_ptr<KpdfrReader, ReaderDeleter>;

int QpdfCheck(const std::string& path) {
    return RunCommand("qpdf --check " + Quote(path)).exitCode;
}

// MuPDF's linearizer writes hint tables that qpdf reads past the end of; the file itself is sound.
// Every other warning counts.
bool PassesQpdfApartFromLinearizationHints(const std::string& path) {
    CommandResult check = RunCommand("qpdf --check " + Quote(path), true);
    if (check.exitCode == 0) {
        return true;
    }
    std::istringstream lines(check.output);
    std::string line;
    bool onlyHints = check.exitCode == 3;
    int warnings = 0;
    while (std::getline(lines, line)) {
        if (line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos) {
            onlyHints = onlyHints && line.find("linearization data") != std::string::npos;
            ++warnings;
        }
    }
    return onlyHints && warnings > 0;
}

TEST(ReaderDocumentTest, WritesAppendedPagesWithNewInformation) {
    READER_FIXTURE_OR_SKIP(whole, FixtureId::ObjectStreams);
    READER_FIXTURE_OR_SKIP(locked, FixtureId::Encrypted);
    Reader reader(InitPdfReader());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), whole->path.c_str(), nullptr, -1), 0);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), locked->path.c_str(), locked->password.c_str(), 2), 0);
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), R"({"title": "Rewritten \u00fc", "author": "Kestrel",
        "keyWords": "one, two", "creationDate": "D:20240102030405Z", "subject": 7})"),
              0);
    std::string path = ScratchPath("rewritten.pdf");
    ASSERT_EQ(
        PdfReaderWritePdf(reader.get(), path.c_str(), KPDFR_WRITE_LINEARIZE, 16, KPDFR_STREAMS_COMPRESS), 0);
    EXPECT_EQ(PdfinfoField(path, "Pages"), "16");
    EXPECT_EQ(PdfinfoField(path, "Title"), "Rewritten \xC3\xBC");
    EXPECT_EQ(PdfinfoField(path, "Author"), "Kestrel");
    EXPECT_EQ(PdfinfoField(path, "Keywords"), "one, two");
    EXPECT_EQ(PdfinfoField(path, "CreationDate"), "D:20240102030405Z");
    EXPECT_EQ(PdfinfoField(path, "Subject"), PdfinfoField(whole->path, "Subject"));
    EXPECT_EQ(PdfinfoField(path, "Optimized"), "yes");
    EXPECT_EQ(PdfinfoField(path, "PDF version"), "1.6");
    EXPECT_TRUE(PassesQpdfApartFromLinearizationHints(path));
    EXPECT_EQ(PageText(path, 16), PageText(locked->path, 3, locked->password));
    EXPECT_EQ(PageText(path, 5), PageText(whole->path, 5));
}

TEST(ReaderDocumentTest, StreamModesAndVersionsAllGiveValidFiles) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::Version14);
    Reader reader(InitPdfReader());
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, 0), 0);
    for (int mode : {KPDFR_STREAMS_PRESERVE, KPDFR_STREAMS_UNCOMPRESS, KPDFR_STREAMS_COMPRESS}) {
        for (int version : {10, 14, 17}) {
            std::string path =
                ScratchPath("mode-" + std::to_string(mode) + "-" + std::to_string(version) + ".pdf");
            ASSERT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), 0, version, mode), 0);
            EXPECT_EQ(QpdfCheck(path), 0) << path;
            char expected[32];
            std::snprintf(expected, sizeof(expected), "%d.%d", version / 10, version % 10);
            EXPECT_EQ(PdfinfoField(path, "PDF version"), expected);
            EXPECT_EQ(PageText(path, 1), PageText(source->path, 1));
        }
    }
}

TEST(ReaderDocumentTest, CreateDocumentStartsOver) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::ObjectStreams);
    Reader reader(InitPdfReader());
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, -1), 0);
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), R"({"title": "Dropped"})"), 0);
    ASSERT_EQ(PdfReaderCreateDocument(reader.get()), 0);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, 14), 0);
    std::string path = ScratchPath("again.pdf");
    ASSERT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), 0, 15, KPDFR_STREAMS_COMPRESS), 0);
    EXPECT_EQ(PdfinfoField(path, "Pages"), "1");
    EXPECT_EQ(PdfinfoField(path, "Title"), PdfinfoField(source->path, "Title"));
    EXPECT_EQ(PageText(path, 1), PageText(source->path, 15));
}

TEST(ReaderDocumentTest, RefusesBadRequests) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::ObjectStreams);
    READER_FIXTURE_OR_SKIP(locked, FixtureId::Encrypted);
    Reader reader(InitPdfReader());
    const char* in = source->path.c_str();
    std::string out = ScratchPath("refused.pdf");
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, 15), 803);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, -2), 803);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), "/nonexistent-folder/in.pdf", nullptr, 0), 411);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), nullptr, nullptr, 0), 4);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), locked->path.c_str(), "wrong", 0), 802);
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), "[1]"), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), "{"), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), nullptr), 4);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, 0), 0);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), KPDFR_WRITE_OBJECT_STREAMS, 15, 2), 806);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 4, 15, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 18, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 9, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 15, 3), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), nullptr, 0, 15, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), "/nonexistent-folder/out.pdf", 0, 15, 2), 805);
    EXPECT_EQ(PdfReaderCreateDocument(nullptr), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(nullptr, "{}"), 4);
    EXPECT_EQ(PdfReaderMergePdfPages(nullptr, in, nullptr, 0), 4);
    EXPECT_EQ(PdfReaderWritePdf(nullptr, out.c_str(), 0, 15, 2), 4);
    DestroyPdfReader(nullptr);
}

} // namespace
} // namespace readertest
