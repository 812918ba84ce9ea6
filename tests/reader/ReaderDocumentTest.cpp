// The reader document: pages appended from files, information replaced, written with options.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <memory>
#include <string>

namespace readertest {
namespace {

// Lets the unique_ptr release the reader through the library's own function, also when a failed
// ASSERT leaves the test early.
struct ReaderDeleter {
    void operator()(KpdfrReader* reader) const { DestroyPdfReader(reader); }
};
using Reader = std::unique_ptr<KpdfrReader, ReaderDeleter>;

// qpdf exits with 0 only when it finds neither errors nor warnings, so a result of 0 is the strict
// answer.
int QpdfCheck(const std::string& path) {
    return RunCommand("qpdf --check " + Quote(path)).exitCode;
}

TEST(ReaderDocumentTest, WritesAppendedPagesWithNewInformation) {
    READER_FIXTURE_OR_SKIP(whole, FixtureId::ObjectStreams);
    READER_FIXTURE_OR_SKIP(locked, FixtureId::Encrypted);
    Reader reader(InitPdfReader());
    ASSERT_NE(reader, nullptr);
    // Index -1 appends the whole file, 15 pages. The next call appends only the page with index 2
    // of the encrypted file, which makes the 16 pages expected below.
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), whole->path.c_str(), nullptr, -1), 0);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), locked->path.c_str(), locked->password.c_str(), 2), 0);
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), R"({"title": "Rewritten \u00fc", "author": "Kestrel",
        "keyWords": "one, two", "creationDate": "D:20240102030405Z", "subject": 7})"),
              0);
    std::string path = ScratchPath("rewritten.pdf");
    // Versions are passed as ten times the major number plus the minor one, so 16 must be reported
    // as 1.6.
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
    EXPECT_EQ(QpdfComplaints("--check", path), "");
    EXPECT_EQ(QpdfComplaints("--check-linearization", path), "");
    // Index 2 of the encrypted file is its page 3 for pdftotext, which counts from 1. The source
    // needs its password to be read, while the written file is read without one.
    EXPECT_EQ(PageText(path, 16), PageText(locked->path, 3, locked->password));
    EXPECT_EQ(PageText(path, 5), PageText(whole->path, 5));
}

TEST(ReaderDocumentTest, StreamModesAndVersionsAllGiveValidFiles) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::Version14);
    Reader reader(InitPdfReader());
    // Merged once and written nine times below, so writing must leave the reader's document usable
    // for the next call.
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, 0), 0);
    for (int mode : {KPDFR_STREAMS_PRESERVE, KPDFR_STREAMS_UNCOMPRESS, KPDFR_STREAMS_COMPRESS}) {
        for (int version : {10, 14, 17}) {
            std::string path =
                ScratchPath("mode-" + std::to_string(mode) + "-" + std::to_string(version) + ".pdf");
            ASSERT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), 0, version, mode), 0);
            EXPECT_EQ(QpdfCheck(path), 0) << path;
            char expected[32];
            // Splits the version number again: 17 gives 17 / 10 = 1 and 17 % 10 = 7, so "1.7".
            std::snprintf(expected, sizeof(expected), "%d.%d", version / 10, version % 10);
            EXPECT_EQ(PdfinfoField(path, "PDF version"), expected);
            EXPECT_EQ(PageText(path, 1), PageText(source->path, 1));
        }
    }
}

// Every combination of the write flags and stream modes gives a file that qpdf finds sound, with the
// structure asked for and the pages' text unchanged.
TEST(ReaderDocumentTest, WriteFlagsGiveSoundFiles) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::Version14);
    READER_FIXTURE_OR_SKIP(packed, FixtureId::ObjectStreams);
    Reader reader(InitPdfReader());
    // The 33 pages of this file come first and the 15 of the next follow, 48 in all. Output page
    // 40 is therefore page 40 - 33 = 7 of the second file.
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, -1), 0);
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), packed->path.c_str(), nullptr, -1), 0);
    // Object streams exist from PDF 1.5 on, so the third case asks for 1.4 and must come out as
    // 1.5. The other cases keep the version they ask for.
    const struct {
        int flags;
        int version;
        const char* expectedVersion;
    } cases[] = {{KPDFR_WRITE_LINEARIZE, 14, "1.4"},
                 {KPDFR_WRITE_OBJECT_STREAMS, 17, "1.7"},
                 {KPDFR_WRITE_OBJECT_STREAMS, 14, "1.5"},
                 {KPDFR_WRITE_LINEARIZE | KPDFR_WRITE_OBJECT_STREAMS, 16, "1.6"}};
    for (const auto& c : cases) {
        for (int mode : {KPDFR_STREAMS_PRESERVE, KPDFR_STREAMS_UNCOMPRESS, KPDFR_STREAMS_COMPRESS}) {
            std::string name = "flags-" + std::to_string(c.flags) + "-" + std::to_string(c.version) + "-" +
                               std::to_string(mode);
            std::string path = ScratchPath(name + ".pdf");
            ASSERT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), c.flags, c.version, mode), 0) << name;
            EXPECT_EQ(QpdfComplaints("--check", path), "") << name;
            bool linearized = (c.flags & KPDFR_WRITE_LINEARIZE) != 0;
            // pdfinfo reports a linearized file as "Optimized".
            EXPECT_EQ(PdfinfoField(path, "Optimized"), linearized ? "yes" : "no") << name;
            if (linearized) {
                EXPECT_EQ(QpdfComplaints("--check-linearization", path), "") << name;
            }
            // qpdf lists an object kept inside an object stream as "compressed; stream = ...".
            // Such an entry must appear exactly when the flag was given, so plain output is
            // checked for their absence too.
            std::string objects = RunCommand("qpdf --show-xref " + Quote(path)).output;
            EXPECT_EQ(objects.find("compressed; stream =") != std::string::npos,
                      (c.flags & KPDFR_WRITE_OBJECT_STREAMS) != 0)
                << name;
            EXPECT_EQ(PdfinfoField(path, "PDF version"), c.expectedVersion) << name;
            EXPECT_EQ(PdfinfoField(path, "Pages"), "48") << name;
            EXPECT_EQ(PageText(path, 2), PageText(source->path, 2)) << name;
            EXPECT_EQ(PageText(path, 40), PageText(packed->path, 7)) << name;
        }
    }
}

// "encryptOptions" as the writer's configuration has them: the algorithm follows the version, the
// permission bits become /P, passwords are PDFDocEncoding; with and without libqpdf's rewriting.
TEST(ReaderDocumentTest, EncryptsAsTheWriterDoes) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::Version14);
    // The revision follows the version: 13 gives 2, 15 gives 3, 16 and 17 give 4. The permission
    // flags fill bits that are clear in -3904, so /P is that number plus the flags: -3904 + 4 =
    // -3900 and -3904 + 2052 = -1852.
    const struct {
        int version;
        int flags;
        const char* user;
        const char* owner;
        unsigned permissions;
        const char* revision;
        const char* p;
    } cases[] = {
        {13, 0, "user", "owner", 0, "R = 2", "P = -3904"},
        {15, 0, "user", "", 4, "R = 3", "P = -3900"},
        {17, 0, "p\u00e4sse", "owner", 2052, "R = 4", "P = -1852"},
        {16, KPDFR_WRITE_LINEARIZE | KPDFR_WRITE_OBJECT_STREAMS, "", "owner", 4, "R = 4", "P = -3900"}};
    for (const auto& c : cases) {
        // A new reader for each case keeps the pages and encryption settings of one case out of
        // the next.
        Reader reader(InitPdfReader());
        ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, -1), 0);
        // The passwords are pasted into the JSON as they are, so a new case must not use quotes or
        // backslashes without escaping them.
        std::string json = std::string(R"({"encryptOptions": {"enabled": true, "userPassword": ")") + c.user +
                           R"(", "ownerPassword": ")" + c.owner + R"(", "userPermissionFlags": )" +
                           std::to_string(c.permissions) + "}}";
        ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), json.c_str()), 0) << json;
        std::string path = ScratchPath("encrypted-" + std::to_string(c.version) + ".pdf");
        ASSERT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), c.flags, c.version, KPDFR_STREAMS_COMPRESS),
                  0)
            << json;
        // With an empty owner password the user password has to serve as the owner's, which the
        // second case checks.
        std::string owner = *c.owner != 0 ? c.owner : c.user;
        std::string encryption =
            RunCommand("qpdf --show-encryption --password=" + Quote(owner) + " " + Quote(path)).output;
        EXPECT_NE(encryption.find(c.revision), std::string::npos) << json << encryption;
        // The newline ends the number, so "P = -3900" cannot match the start of a longer value.
        EXPECT_NE(encryption.find(c.p + std::string("\n")), std::string::npos) << json << encryption;
        EXPECT_NE(encryption.find("Supplied password is owner password"), std::string::npos) << json;
        EXPECT_EQ(QpdfComplaints("--password=" + Quote(c.user) + " --check", path), "") << json;
        // Exit code 2 is qpdf's answer for errors, here the refused password.
        EXPECT_EQ(RunCommand("qpdf --password=wrong --check " + Quote(path)).exitCode, 2) << json;
        int pages = 0;
        std::vector<unsigned char> bytes = ReadFileBytes(path);
        // The library's own reader must refuse the wrong password with 802 as well, also in the
        // last case, whose user password is empty.
        EXPECT_EQ(GetPdfFileStreamPageCount(bytes.data(), static_cast<int>(bytes.size()), &pages, "wrong"),
                  802);
        // The only case with flags is also linearized, so any flag stands for linearization here.
        // A case with object streams alone would need a narrower condition.
        if (c.flags != 0) {
            EXPECT_EQ(QpdfComplaints("--password=" + Quote(owner) + " --check-linearization", path), "");
        }
    }
}

TEST(ReaderDocumentTest, EncryptionPasswordsOutsidePdfDocEncodingAreRefused) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::Version14);
    Reader reader(InitPdfReader());
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, 0), 0);
    // The Greek capital omega has no place in PDFDocEncoding. The setting itself is accepted, and
    // the refusal, code 4, comes only when the document is written.
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(),
                                  R"({"encryptOptions": {"enabled": true, "userPassword": "\u03a9"}})"),
              0);
    std::string path = ScratchPath("omega.pdf");
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), 0, 16, KPDFR_STREAMS_COMPRESS), 4);
    // Turned off again, the document writes.
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), R"({"encryptOptions": {"enabled": false}})"), 0);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), path.c_str(), 0, 16, KPDFR_STREAMS_COMPRESS), 0);
    EXPECT_EQ(PdfinfoField(path, "Encrypted"), "no");
}

TEST(ReaderDocumentTest, CreateDocumentStartsOver) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::ObjectStreams);
    Reader reader(InitPdfReader());
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), source->path.c_str(), nullptr, -1), 0);
    ASSERT_EQ(PdfReaderSetPdfInfo(reader.get(), R"({"title": "Dropped"})"), 0);
    // Starting over must drop both the merged pages and the replaced title. Afterwards the file
    // has one page instead of 16, and its title is the source's and not "Dropped".
    ASSERT_EQ(PdfReaderCreateDocument(reader.get()), 0);
    // Index 14 is the last of the 15 pages, compared below as page 15 of the source.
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
    // The last valid index is 14, so 15 is one too far. Of the negative numbers -1 means the whole
    // file, and -2 must not be taken for it.
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, 15), 803);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, -2), 803);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), "/nonexistent-folder/in.pdf", nullptr, 0), 411);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), nullptr, nullptr, 0), 4);
    EXPECT_EQ(PdfReaderMergePdfPages(reader.get(), locked->path.c_str(), "wrong", 0), 802);
    // The first text is valid JSON but not an object, the second is cut off, and the third is
    // null. All three give the same code.
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), "[1]"), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), "{"), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(reader.get(), nullptr), 4);
    // From here on the document has a page, so the refusals below come from the argument under
    // test and not from an empty document.
    ASSERT_EQ(PdfReaderMergePdfPages(reader.get(), in, nullptr, 0), 0);
    // 5, 6 and 7 hold the bit 4 together with lower ones, so an unknown bit must be refused even
    // when others are set beside it.
    for (int unknown : {4, 5, 6, 7, 8, 0x100}) {
        EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), unknown, 15, 2), 4) << unknown;
    }
    // Linearized output must report an unwritable path with the same 805 as the plain output
    // further down.
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), "/nonexistent-folder/out.pdf", KPDFR_WRITE_LINEARIZE, 15, 2),
              805);
    // 18 and 9 lie just outside the accepted versions, which run from 10 to 17 in the tests above.
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 18, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 9, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), out.c_str(), 0, 15, 3), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), nullptr, 0, 15, 2), 4);
    EXPECT_EQ(PdfReaderWritePdf(reader.get(), "/nonexistent-folder/out.pdf", 0, 15, 2), 805);
    EXPECT_EQ(PdfReaderCreateDocument(nullptr), 4);
    EXPECT_EQ(PdfReaderSetPdfInfo(nullptr, "{}"), 4);
    EXPECT_EQ(PdfReaderMergePdfPages(nullptr, in, nullptr, 0), 4);
    EXPECT_EQ(PdfReaderWritePdf(nullptr, out.c_str(), 0, 15, 2), 4);
    // Destroying a null reader must do nothing; the test passes by not crashing.
    DestroyPdfReader(nullptr);
}

} // namespace
} // namespace readertest
