/*
 * Runs the reading exports on a PDF from outside, on one made by the library's own writer and on
 * damaged input, and compares the results with pdfinfo, qpdf, pdftotext or values the test chose.
 * In the sourced reads the host's source callback runs first and supplies a path or bytes; the
 * information and page callbacks then deliver into the same Collected object through userData. A
 * source error or a missing source ends the read before that. The tests also pin down which error
 * code belongs to which kind of bad input.
 */
#include "ReadingFixtures.h"

#include "HostMessages.h"
#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using kpdftest::Quote;

namespace {

// The Ex callback has no dpi or zero argument, so its records hold 0 in both fields and an empty
// dib.
struct PageRecord {
    int pageIndex, width, height, bitsPerPixel, dibSize, dpi, zero, pageCount;
    std::string dib;
};

// SupplySource casts the shared userData to SourceOf and the collecting callbacks cast it to
// Collected. That works because the base sits at the start of the object, so keep SourceOf the
// first base and add no virtual functions.
struct Collected : SourceOf {
    std::vector<PageRecord> pages;
    std::vector<std::string> infos;
};

void CollectPage(void* userData, const unsigned char* dib, int pageIndex, int width, int height,
                 int bitsPerPixel, int dibSize, int dpi, int zero, int pageCount) {
    // The pixels are copied into the record, so a test can read them after the callback has
    // returned.
    static_cast<Collected*>(userData)->pages.push_back(
        PageRecord{pageIndex, width, height, bitsPerPixel, dibSize, dpi, zero, pageCount,
                   std::string(reinterpret_cast<const char*>(dib), static_cast<size_t>(dibSize))});
}

int CollectPageEx(void* userData, const unsigned char*, int dibSize, int pageIndex, int pageCount, int width,
                  int height, int bitsPerPixel) {
    static_cast<Collected*>(userData)->pages.push_back(
        PageRecord{pageIndex, width, height, bitsPerPixel, dibSize, 0, 0, pageCount, {}});
    // Zero lets the read go on; the tests that expect all pages from the Ex exports depend on it.
    return 0;
}

void CollectInfo(void* userData, const char* json) {
    static_cast<Collected*>(userData)->infos.push_back(json);
}

} // namespace

TEST(ReadingExports, PageCountsMatchPdfinfo) {
    int pages = -1;
    ASSERT_EQ(GetPDFFilePageCount(ForeignPdf(), &pages, nullptr), PDF_OK);
    EXPECT_EQ(pages, PdfinfoPages(ForeignPdf()));
    const std::string bytes = kpdftest::ReadFile(ForeignPdf());
    // Reset so that the count left by the path call cannot satisfy the check on the stream call.
    pages = -1;
    ASSERT_EQ(GetPDFStreamPageCount(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), &pages, nullptr),
              PDF_OK);
    EXPECT_EQ(pages, PdfinfoPages(ForeignPdf()));
    EXPECT_EQ(GetPDFFilePageCount("/no/such/file.pdf", &pages, nullptr), PDF_ERR_FILE_OPEN);
    // A valid header with no objects behind it counts as damaged, while a path that does not exist
    // is reported as an open error.
    const std::string garbage = "%PDF-1.4 nothing else";
    EXPECT_EQ(GetPDFStreamPageCount(reinterpret_cast<const unsigned char*>(garbage.data()),
                                    static_cast<int>(garbage.size()), &pages, nullptr),
              PDF_ERR_READ_DAMAGED);
}

TEST(ReadingExports, KindReadsAPathWhenTheSizeIsZero) {
    int fromPath = 0, fromData = 0;
    // The size decides how the first argument is taken: 0 means a path, any other size used here
    // means that many bytes of PDF. Both routes must find the same kinds.
    ASSERT_EQ(GetPdfType(ForeignPdf(), 0, &fromPath, nullptr), PDF_OK);
    const std::string bytes = kpdftest::ReadFile(ForeignPdf());
    ASSERT_EQ(GetPdfType(bytes.data(), static_cast<int>(bytes.size()), &fromData, nullptr), PDF_OK);
    EXPECT_EQ(fromPath, fromData);
    EXPECT_TRUE(fromPath & 0x01); // text
    EXPECT_EQ(GetPdfType(nullptr, 0, &fromPath, nullptr), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(GetPdfType("/no/such/file.pdf", 0, &fromPath, nullptr), PDF_ERR_FILE_OPEN);
}

TEST(ReadingExports, InformationArrivesInTheCallbackOrder) {
    // Our own writer makes the input, so every key is known.
    int code = -1;
    PdfWriter* writer =
        PDFInitFromJsonString("{\"version\": 16, \"title\": \"T\", \"author\": \"A\", \"subject\": "
                              "\"S\", \"keyWords\": \"K\", \"creator\": \"C\", \"producer\": \"P\", "
                              "\"creationDate\": \"D:20240102030405Z\"}",
                              nullptr, &code);
    // AddPdfPage's result goes straight into EndWritePdfPage, giving one empty page, enough for a
    // complete file.
    EndWritePdfPage(writer, AddPdfPage(writer, 100, 100));
    std::string bytes;
    // The callback copies the finished PDF into bytes, so the data outlives the writer released
    // below.
    GetPdfStream(
        writer,
        [](void* target, const unsigned char* data, size_t length) {
            static_cast<std::string*>(target)->assign(reinterpret_cast<const char*>(data), length);
        },
        &bytes);
    ReleasePdf(writer);
    std::vector<std::string> received;
    // The order under test puts the author before the title, and the last argument is ignored. The
    // distinct one-letter values make any swap visible.
    auto callback = [](void* userData, double version, const char* author, const char* title,
                       const char* subject, const char* keywords, const char* creator, const char* producer,
                       const char* created, const char*) {
        // Adding 0.5 before the cast rounds to the nearest whole number: 1.6 gives 16 even if the
        // product falls slightly below it.
        auto* texts = static_cast<std::vector<std::string>*>(userData);
        *texts = {std::to_string(static_cast<int>(version * 10 + 0.5)),
                  author,
                  title,
                  subject,
                  keywords,
                  creator,
                  producer,
                  created};
    };
    EXPECT_EQ(GetPDFInfoFromPDFStream(&received, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()), nullptr, callback),
              PDF_OK);
    EXPECT_EQ(received, (std::vector<std::string>{"16", "A", "T", "S", "K", "C", "P", "D:20240102030405Z"}));
    received.clear();
    // Four bytes that are no PDF still return PDF_OK; the sign that nothing was read is that the
    // callback never ran, which is why received is cleared first.
    EXPECT_EQ(GetPDFInfoFromPDFStream(&received, reinterpret_cast<const unsigned char*>("junk"), 4, nullptr,
                                      callback),
              PDF_OK);
    EXPECT_TRUE(received.empty());
}

TEST(ReadingExports, OnePageReachesTheHostWithThePageCount) {
    Collected collected;
    collected.bytes = ForeignPdf();
    ASSERT_EQ(ReadPdfPageFromFile(&collected, 24, 0, 36, nullptr, SupplySource, CollectInfo, CollectPage),
              PDF_OK);
    ASSERT_EQ(collected.pages.size(), 1u);
    const PageRecord& page = collected.pages[0];
    EXPECT_EQ(page.pageIndex, 0);
    EXPECT_EQ(page.bitsPerPixel, 24);
    EXPECT_EQ(page.zero, 0);
    // The count describes the whole document, although one page was rendered.
    EXPECT_EQ(page.pageCount, PdfinfoPages(ForeignPdf()));
    // A 40-byte header is followed by rows padded to a multiple of four bytes. A width of 298
    // pixels needs 894 bytes, and (894 + 3) / 4 * 4 makes that 896 per row.
    EXPECT_EQ(page.dibSize, 40 + (page.width * 3 + 3) / 4 * 4 * page.height);
    ASSERT_EQ(collected.infos.size(), 1u);
    EXPECT_NE(collected.infos[0].find("\"version\""), std::string::npos);
}

TEST(ReadingExports, EveryPageFromBytesAndTheStoppableVariants) {
    Collected collected;
    // The same source callback now hands over the file's contents instead of its path, as the
    // stream exports expect.
    collected.bytes = kpdftest::ReadFile(ForeignPdf());
    ASSERT_EQ(ReadAllPdfPageFromFileStream(&collected, 8, 18, nullptr, SupplySource, nullptr, CollectPage),
              PDF_OK);
    EXPECT_EQ(static_cast<int>(collected.pages.size()), PdfinfoPages(ForeignPdf()));
    // The collector is reused, so the pages of the previous read must go before the next count.
    collected.pages.clear();
    ASSERT_EQ(
        ReadAllPdfPageFromFileStreamEx(&collected, 1, 18, nullptr, SupplySource, nullptr, CollectPageEx),
        PDF_OK);
    EXPECT_EQ(static_cast<int>(collected.pages.size()), PdfinfoPages(ForeignPdf()));
    collected.pages.clear();
    ASSERT_EQ(
        ReadPdfPageFromFileStreamEx(&collected, 32, 1, 18, nullptr, SupplySource, CollectInfo, CollectPageEx),
        PDF_OK);
    ASSERT_EQ(collected.pages.size(), 1u);
    // The page index starts at 0, so this is the second page of the document.
    EXPECT_EQ(collected.pages[0].pageIndex, 1);
    EXPECT_EQ(collected.pages[0].bitsPerPixel, 32);
}

TEST(ReadingExports, SourceCallbackDecidesFirst) {
    Collected failing;
    failing.bytes = ForeignPdf();
    // The source still supplies a valid path, yet its nonzero result ends the read and comes back
    // unchanged as the export's own result.
    failing.result = 77;
    EXPECT_EQ(ReadPdfPageFromFile(&failing, 24, 0, 36, nullptr, SupplySource, CollectInfo, CollectPage), 77);
    Collected nothing;
    // A source that returns 0 without a buffer is no error: the export returns PDF_OK and makes no
    // information call.
    nothing.supply = false;
    EXPECT_EQ(ReadAllPdfPageFromFile(&nothing, 24, 36, nullptr, SupplySource, CollectInfo, CollectPage),
              PDF_OK);
    EXPECT_TRUE(nothing.infos.empty());
    Collected missing;
    missing.bytes = "/no/such/file.pdf";
    EXPECT_EQ(ReadPdfPageFromFileEx(&missing, 24, 0, 36, nullptr, SupplySource, nullptr, CollectPageEx),
              PDF_ERR_FILE_OPEN);
    Collected outOfRange;
    outOfRange.bytes = ForeignPdf();
    EXPECT_EQ(ReadPdfPageFromFile(&outOfRange, 24, 999, 36, nullptr, SupplySource, nullptr, CollectPage),
              PDF_ERR_READ_PAGE_RANGE);
}

TEST(ReadingExports, PagesToFilesMergeAndSplit) {
    kpdftest::TempFolder folder;
    const std::string pattern = folder.Path("page-%d.png");
    ASSERT_EQ(ReadPdfPages(ForeignPdf(), 0, 0, 2, 20, pattern.c_str(), nullptr, 80), PDF_OK);
    EXPECT_TRUE(kpdftest::Exists(folder.Path("page-1.png")));
    EXPECT_TRUE(kpdftest::Exists(folder.Path("page-2.png")));
    // The absent third file shows that the run stopped after two pages.
    EXPECT_FALSE(kpdftest::Exists(folder.Path("page-3.png")));

    const std::string merged = folder.Path("merged.pdf");
    // The same file twice gives the merge two inputs with identical object numbers and makes the
    // expected page count exactly double.
    const char* inputs[] = {ForeignPdf(), ForeignPdf()};
    ASSERT_EQ(MergePdfFiles(merged.c_str(), inputs, nullptr, 2), PDF_OK);
    EXPECT_EQ(kpdftest::Run("qpdf --check " + Quote(merged)).exitCode, 0);
    EXPECT_EQ(PdfinfoPages(merged), 2 * PdfinfoPages(ForeignPdf()));

    const std::string split = folder.Path("split.pdf");
    // The first and last page are indexes from 0, both included, so 1 and 2 give two pages. Page 1
    // of the result must therefore read like page 2 of the source, as pdftotext counts from 1.
    ASSERT_EQ(SplitPdfFile(ForeignPdf(), nullptr, 1, split.c_str(), 2), PDF_OK);
    EXPECT_EQ(PdfinfoPages(split), 2);
    EXPECT_EQ(kpdftest::Run("pdftotext -f 1 -l 1 " + Quote(split) + " -").output,
              kpdftest::Run("pdftotext -f 2 -l 2 " + Quote(ForeignPdf()) + " -").output);

    // A null output path is a bad argument, whereas a path in a folder that does not exist fails
    // later as a write error.
    EXPECT_EQ(MergePdfFiles(nullptr, inputs, nullptr, 2), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SplitPdfFile(ForeignPdf(), nullptr, 0, nullptr, 0), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(MergePdfFiles(folder.Path("missing/out.pdf").c_str(), inputs, nullptr, 2), PDF_ERR_READ_WRITE);
    EXPECT_EQ(SplitPdfFile(ForeignPdf(), nullptr, 0, folder.Path("missing/out.pdf").c_str(), 0),
              PDF_ERR_READ_WRITE);
}

TEST(ReadingExports, AnnotationsComeBackAsJson) {
    std::string json;
    // The lambda captures nothing so that it can serve as a plain function pointer; the string to
    // fill travels through the last argument.
    ASSERT_EQ(ReadPdfAnnot(
                  ForeignPdf(), 0, -1, nullptr,
                  [](void* target, const char* text) { *static_cast<std::string*>(target) = text; }, &json),
              PDF_OK);
    // Position 0 means the text starts with the brace, not merely that it contains one.
    EXPECT_EQ(json.find("{"), 0u);
    EXPECT_NE(json.find("\"annot\""), std::string::npos);
}

// Two pages, the second an object that does not parse (a stray parenthesis). No cross-reference table:
// the reader finds the objects by their headers.
const char kSecondPageUnreadable[] =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
    "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] ) >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

TEST(ReadingExports, AnUnreadablePageIsRefusedAndNamedInTheLog) {
    int code = -1;
    // The writer is released at once, but the log it installed stays in place and receives the
    // messages of the reading exports below.
    ReleasePdf(PDFInitFromJsonString("{}", kpdftest::RecordHostMessage, &code)); // installs the host's log
    kpdftest::TempFolder folder;
    const std::string source = folder.Path("unreadable.pdf");
    kpdftest::WriteFile(source, kSecondPageUnreadable);
    const std::string output = folder.Path("out.pdf");
    // The good file comes first, so the message has to name the second input and count pages
    // within that file.
    const char* inputs[] = {ForeignPdf(), source.c_str()};
    const std::string named = "page 2 of " + source + " cannot be read\n";

    // Cleared before each call because the checks compare the whole list, so a leftover or an
    // extra message would fail them.
    kpdftest::HostMessages().clear();
    EXPECT_EQ(MergePdfFiles(output.c_str(), inputs, nullptr, 2), PDF_ERR_READ_DAMAGED);
    EXPECT_EQ(kpdftest::HostMessages(), std::vector<std::string>{"MergePdfFiles: " + named});
    // A refused merge must leave no partial file behind.
    EXPECT_FALSE(kpdftest::Exists(output));

    kpdftest::HostMessages().clear();
    // A last page of -1 means up to the end, which brings the unreadable second page into the
    // range.
    EXPECT_EQ(SplitPdfFile(source.c_str(), nullptr, 0, output.c_str(), -1), PDF_ERR_READ_DAMAGED);
    EXPECT_EQ(kpdftest::HostMessages(), std::vector<std::string>{"SplitPdfFile: " + named});
    kpdftest::HostMessages().clear();
    // First and last index 0 leave the second page out, so its damage neither stops the split nor
    // reaches the log.
    EXPECT_EQ(SplitPdfFile(source.c_str(), nullptr, 0, output.c_str(), 0), PDF_OK); // the readable page
    EXPECT_TRUE(kpdftest::HostMessages().empty());
    EXPECT_EQ(PdfinfoPages(output), 1);

    PdfReaderDocument* document = PDFCore_Init();
    ASSERT_EQ(PDFCore_CreateDocument(document, nullptr), PDF_OK);
    kpdftest::HostMessages().clear();
    // Here -1 asks for all pages, and the message carries this export's name in front of the same
    // text.
    EXPECT_EQ(PDFCore_MergePdfPages(document, source.c_str(), nullptr, -1), PDF_ERR_READ_DAMAGED);
    EXPECT_EQ(kpdftest::HostMessages(), std::vector<std::string>{"PDFCore_MergePdfPages: " + named});
    PDFCore_Destroy(document);
}
