// Damaged, foreign and locked input, bad arguments: codes, never a crash.
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cmath>
#include <limits>
#include <random>

namespace readertest {
namespace {

// Every data function on one input and password; the codes must all be the same. (GetPdfAnnot
// reads size 0 as "the data is a path", so it is left out there.)
std::vector<int> CodesFor(const unsigned char* data, int size, const char* password) {
    int pageCount = 0;
    int kinds = 0;
    JsonCollector info;
    PageCollector pages;
    JsonCollector annots;
    // The list is evaluated left to right, so the position in it is the function number that
    // ExpectAll reports: 0 is the page count, 3 the first render call, 6 the last. The render
    // calls take their numbers in different orders: those for one page want pixel format, dpi and
    // page index, those for all pages want dpi before pixel format. Between them they cover the
    // formats 24, 8, 1 and 32.
    std::vector<int> codes = {
        GetPdfFileStreamPageCount(data, size, &pageCount, password),
        GetPdfContentType(data, size, &kinds, password),
        ReadPDFStreamInfoAsJson(data, size, password, &info, JsonCollector::Receive),
        ReadPdfStreamPageToImage(data, size, 24, 20, 0, password, &pages, PageCollector::SetPageCount,
                                 PageCollector::ReceivePage, nullptr),
        ReadAllPdfStreamPageToImage(data, size, 20, 8, password, &pages, PageCollector::SetPageCount,
                                    PageCollector::ReceivePage, nullptr),
        ReadPdfStreamPageToImageEx(data, size, 1, 20, 0, password, &pages, PageCollector::ReceivePageEx),
        ReadAllPdfStreamPageToImageEx(data, size, 20, 32, password, &pages, PageCollector::ReceivePageEx),
    };
    // Only size 0 is left out; a negative size still reaches GetPdfAnnot and must be refused like
    // the rest. The list therefore has seven codes for size 0 and eight otherwise.
    if (size != 0) {
        codes.push_back(GetPdfAnnot(data, size, -1, password, JsonCollector::Receive, &annots));
    }
    return codes;
}

void ExpectAll(const std::vector<int>& codes, int expected, const char* what) {
    // EXPECT rather than ASSERT, so that one run names every function that deviates. Number 7 is
    // GetPdfAnnot.
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], expected) << what << ", function " << i;
    }
}

std::vector<unsigned char> Garbage(size_t size) {
    // The seed is fixed and the standard defines the sequence of mt19937, so each run tests the
    // same bytes and a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

TEST(BadInputTest, NotPdfGivesNotPdf) {
    std::vector<unsigned char> garbage = Garbage(4096);
    ExpectAll(CodesFor(garbage.data(), 4096, nullptr), 801, "random bytes");
    // Right header and end marker, but no object, table or trailer between them: a check of the
    // first bytes alone would let this through.
    std::string empty = "%PDF-1.4\n%%EOF\n";
    ExpectAll(CodesFor(reinterpret_cast<const unsigned char*>(empty.data()), static_cast<int>(empty.size()),
                       nullptr),
              801, "header only");
}

TEST(BadInputTest, NullOrEmptyDataGivesInvalidArgument) {
    ExpectAll(CodesFor(nullptr, 100, nullptr), 4, "null data");
    // One real byte, so that the pointer is valid and the size alone is the reason for the
    // refusal.
    unsigned char byte = '%';
    ExpectAll(CodesFor(&byte, 0, nullptr), 4, "size 0");
    ExpectAll(CodesFor(&byte, -5, nullptr), 4, "negative size");
}

TEST(BadInputTest, TruncatedFilesAreRepairedOrRefused) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::Version14);
    for (double share : {0.01, 0.3, 0.7, 0.99}) {
        // The cast rounds down: of 10000 bytes the shares leave 100, 3000, 7000 and 9900. A PDF
        // usually has its cross-reference data at the end, so even the last cut tends to lose the
        // way into the file.
        int size = static_cast<int>(fixture->bytes.size() * share);
        // ExpectAll does not fit here, as the functions may differ on the same cut: one can find
        // the page count where another cannot draw a page. Each code only has to be one of the
        // three.
        for (int code : CodesFor(fixture->bytes.data(), size, nullptr)) {
            EXPECT_TRUE(code == 0 || code == 801 || code == 804) << share << ": " << code;
        }
        int pageCount = 0;
        // A file that was repaired must have something to show: success with zero pages would be a
        // wrong answer, while a refusal is fine.
        if (GetPdfFileStreamPageCount(fixture->bytes.data(), size, &pageCount, nullptr) == 0) {
            EXPECT_GT(pageCount, 0);
        }
    }
}

TEST(BadInputTest, PasswordsAreChecked) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::Encrypted);
    // A missing and a wrong password give the same code, so callers cannot tell the two apart by
    // it.
    ExpectAll(CodesFor(fixture->bytes.data(), SizeOf(*fixture), nullptr), 802, "no password");
    ExpectAll(CodesFor(fixture->bytes.data(), SizeOf(*fixture), "wrong"), 802, "wrong password");
    ExpectAll(CodesFor(fixture->bytes.data(), SizeOf(*fixture), "owner-secret"), 0, "owner password");
}

// A file encrypted with an empty user password opens without one; a password given must still be one of
// its two (qpdf and poppler refuse a wrong one too). A file that is not encrypted takes any password.
TEST(BadInputTest, AWrongPasswordIsRefusedWhereNoneIsNeeded) {
    READER_FIXTURE_OR_SKIP(plain, FixtureId::ObjectStreams);
    std::string path = ScratchPath("empty-user-password.pdf");
    // The arguments after --encrypt are the user password, the owner password and the key length;
    // the bare -- ends the encryption options. A failure stops the test, since all checks below
    // need the file.
    ASSERT_EQ(RunCommand("qpdf --encrypt '' owner 256 -- " + Quote(plain->path) + " " + Quote(path)).exitCode,
              0);
    std::vector<unsigned char> locked = ReadFileBytes(path);
    int size = static_cast<int>(locked.size());
    ExpectAll(CodesFor(locked.data(), size, nullptr), 0, "no password");
    ExpectAll(CodesFor(locked.data(), size, ""), 0, "the empty user password");
    ExpectAll(CodesFor(locked.data(), size, "owner"), 0, "owner password");
    ExpectAll(CodesFor(locked.data(), size, "wrong"), 802, "wrong password");
    ExpectAll(CodesFor(plain->bytes.data(), SizeOf(*plain), "anything"), 0, "not encrypted");
    PdfCollector collector;
    // Splitting opens the file by its path instead of taking bytes, so the password rule is
    // checked on that way in as well. The range 0 to 0 is the first page.
    EXPECT_EQ(PdfFileSplit(path.c_str(), "wrong", 0, 0, &collector, PdfCollector::Write), 802);
    EXPECT_EQ(PdfFileSplit(path.c_str(), "owner", 0, 0, &collector, PdfCollector::Write), 0);
}

// Older files use RC4 (40 and 128 bits) rather than AES.
TEST(BadInputTest, RC4EncryptedFilesOpenWithTheirPassword) {
    READER_FIXTURE_OR_SKIP(plain, FixtureId::Version13);
    for (const char* bits : {"40", "128"}) {
        std::string path = ScratchPath(std::string("rc4-") + bits + ".pdf");
        // qpdf needs --allow-weak-crypto to write RC4. The --use-aes option belongs to 128-bit
        // keys, where n selects RC4; 40-bit keys have no AES variant, so the option is left out
        // for them.
        std::string command = std::string("qpdf --allow-weak-crypto --encrypt user owner ") + bits +
                              (std::string(bits) == "128" ? " --use-aes=n" : "") + " -- " +
                              Quote(plain->path) + " " + Quote(path);
        ASSERT_EQ(RunCommand(command).exitCode, 0) << command;
        std::vector<unsigned char> locked = ReadFileBytes(path);
        int size = static_cast<int>(locked.size());
        ExpectAll(CodesFor(locked.data(), size, "user"), 0, bits);
        ExpectAll(CodesFor(locked.data(), size, "nope"), 802, bits);
        // Return codes would not show data that was decrypted wrongly. The first page is therefore
        // drawn from the locked and the plain file with equal settings, and the pixel rows must
        // match exactly.
        PageCollector ours;
        PageCollector original;
        // ASSERT, because at(0) below needs a page to have arrived.
        ASSERT_EQ(ReadPdfStreamPageToImage(locked.data(), size, 24, 30, 0, "user", &ours, nullptr,
                                           PageCollector::ReceivePage, nullptr),
                  0);
        ASSERT_EQ(ReadPdfStreamPageToImage(plain->bytes.data(), SizeOf(*plain), 24, 30, 0, nullptr, &original,
                                           nullptr, PageCollector::ReceivePage, nullptr),
                  0);
        EXPECT_EQ(ours.pages.at(0).image.rows, original.pages.at(0).image.rows) << bits;
    }
}

TEST(BadInputTest, PagesOutsideTheDocumentAreRefusedBeforeAnyCallback) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    // Page indexes start at 0, so 15 only works here while the fixture has at most 15 pages. The
    // smallest int is included because negating it or subtracting from it overflows.
    for (int pageIndex : {15, -1, std::numeric_limits<int>::min()}) {
        PageCollector pages;
        EXPECT_EQ(ReadPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), 24, 20, pageIndex,
                                           nullptr, &pages, PageCollector::SetPageCount,
                                           PageCollector::ReceivePage, nullptr),
                  803);
        EXPECT_EQ(ReadPdfStreamPageToImageEx(fixture->bytes.data(), SizeOf(*fixture), 24, 20, pageIndex,
                                             nullptr, &pages, PageCollector::ReceivePageEx),
                  803);
        // The page count callback must stay silent too, not just the page callback: a caller that
        // allocates for the count would otherwise do so for a call that fails.
        EXPECT_TRUE(pages.pageCounts.empty());
        EXPECT_TRUE(pages.pages.empty());
    }
}

TEST(BadInputTest, BadRenderArgumentsGiveInvalidArgument) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::Version13);
    // Each row has one bad value next to a good one, so the refusal can be traced to it. NaN needs
    // its own row because every ordered comparison with it is false: a test such as dpi <= 0 does
    // not catch it.
    const struct {
        int pixelFormat;
        double dpi;
    } cases[] = {{7, 20},
                 {16, 20},
                 {0, 20},
                 {24, 0},
                 {24, -5},
                 {24, std::nan("")},
                 {24, std::numeric_limits<double>::infinity()}};
    for (const auto& test : cases) {
        PageCollector pages;
        EXPECT_EQ(ReadPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), test.pixelFormat,
                                           test.dpi, 0, nullptr, &pages, nullptr, PageCollector::ReceivePage,
                                           nullptr),
                  4);
        EXPECT_EQ(ReadAllPdfStreamPageToImageEx(fixture->bytes.data(), SizeOf(*fixture), test.dpi,
                                                test.pixelFormat, nullptr, &pages,
                                                PageCollector::ReceivePageEx),
                  4);
    }
    // Other tests pass null for the page count callback and the last argument and succeed, so the
    // refusal here comes from the null collector or page callback.
    EXPECT_EQ(ReadPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), 24, 20, 0, nullptr, nullptr,
                                       nullptr, nullptr, nullptr),
              4);
    EXPECT_EQ(ReadAllPdfStreamPageToImageEx(fixture->bytes.data(), SizeOf(*fixture), 20, 24, nullptr, nullptr,
                                            nullptr),
              4);
    // The data is sound in these three calls; what is missing is the place for the result.
    EXPECT_EQ(GetPdfFileStreamPageCount(fixture->bytes.data(), SizeOf(*fixture), nullptr, nullptr), 4);
    EXPECT_EQ(GetPdfContentType(fixture->bytes.data(), SizeOf(*fixture), nullptr, nullptr), 4);
    EXPECT_EQ(ReadPDFStreamInfoAsJson(fixture->bytes.data(), SizeOf(*fixture), nullptr, nullptr, nullptr), 4);
}

// A page tree that claims two billion pages holds one: calls see the page that is there.
TEST(BadInputTest, LyingPageCountsAreNarrowedToThePagesFound) {
    // The second list names the same page twice and an object 99 that does not exist.
    for (const char* kids : {"[3 0 R]", "[3 0 R 3 0 R 99 0 R]"}) {
        MiniPdf pdf;
        // The order of the Add calls gives the object numbers, and the references rely on it: 1 is
        // the catalog, 2 the page tree, 3 the page.
        pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Add(std::string("<< /Type /Pages /Kids ") + kids + " /Count 2000000000 >>");
        pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
        std::vector<unsigned char> bytes = pdf.Bytes();
        int size = static_cast<int>(bytes.size());
        int pageCount = 0;
        ASSERT_EQ(GetPdfFileStreamPageCount(bytes.data(), size, &pageCount, nullptr), 0);
        // The bounds leave open whether the repeated and the missing entry count as pages; what
        // matters is that the count comes from /Kids, which has at most three entries, and not
        // from /Count.
        EXPECT_GE(pageCount, 1);
        EXPECT_LE(pageCount, 3);
        // This includes the calls that draw all pages, which would run practically without end if
        // they looped up to /Count.
        ExpectAll(CodesFor(bytes.data(), size, nullptr), 0, kids);
        std::string path = ScratchPath("lying.pdf");
        WriteFileBytes(path, bytes);
        PdfCollector split;
        EXPECT_EQ(PdfFileSplit(path.c_str(), nullptr, 0, -1, &split, PdfCollector::Write), 0);
    }
}

TEST(BadInputTest, OversizedPagesAreRefusedNotAllocated) {
    OnePage huge;
    // 14400 points are 200 inches, so 1200 dpi gives 240000 pixels a side. That is 57.6 billion
    // pixels, or about 173 GB at 24 bits each, and the pixel count alone no longer fits in 32
    // bits.
    huge.pageEntries = "/MediaBox [0 0 14400 14400]";
    std::vector<unsigned char> pdf = OnePagePdf(huge);
    PageCollector pages;
    EXPECT_EQ(ReadPdfStreamPageToImage(pdf.data(), static_cast<int>(pdf.size()), 24, 1200, 0, nullptr, &pages,
                                       nullptr, PageCollector::ReceivePage, nullptr),
              806);
    EXPECT_TRUE(pages.pages.empty());
}

} // namespace
} // namespace readertest
