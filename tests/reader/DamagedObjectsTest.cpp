// Pages with damaged objects: merging and splitting carry the page over as the file has it, rendering
// and the annotations read that same page, and a page object that is no dictionary is refused.
#include "DibImage.h"
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <functional>
#include <string>
#include <vector>

namespace readertest {
namespace {

constexpr int kDpi = 24;                                // the 300-point page is 100 pixels square
const char kSquare[] = "0 0 1 rg 100 100 200 200 re f"; // blue, in the upper right of the page
// A string that never ends: MuPDF's rebuild of a table stops at an object holding one, and one that
// stops before it has seen the trailer finds no objects at all.
const char kEndless[] = "/Note (never closed";

// Catalog 1 and page tree 2, then the objects of the case; the page object is added last, so that it
// lies after a broken object in the file. The function gets the extra page entries and adds the page.
using PageBuilder = std::function<void(MiniPdf&, const std::function<void(const std::string&)>&)>;

std::vector<unsigned char> PdfWithPage(const PageBuilder& build) {
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    int tree = pdf.Add("");
    build(pdf, [&](const std::string& entries) {
        int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> " +
                           entries + " >>");
        pdf.Replace(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    });
    return pdf.Bytes();
}

std::string Reference(int object) {
    return std::to_string(object) + " 0 R";
}

struct DamagedPage {
    const char* name;
    PageBuilder build;
    bool squareKept; // whether the content stream can be read at all
};

std::vector<DamagedPage> DamagedPages() {
    return {
        // The table is wrong but the object is sound: the rebuilt table finds it.
        {"misplaced content",
         [](MiniPdf& pdf, const auto& addPage) {
             int contents = pdf.AddStream("", kSquare);
             pdf.MisplaceInTable(contents, 5);
             addPage("/Contents " + Reference(contents));
         },
         true},
        {"misplaced endless content",
         [](MiniPdf& pdf, const auto& addPage) {
             int contents = pdf.AddStream(kEndless, kSquare);
             pdf.MisplaceInTable(contents, 5);
             addPage("/Contents " + Reference(contents));
         },
         false},
        {"misplaced endless annotation",
         [](MiniPdf& pdf, const auto& addPage) {
             int annot =
                 pdf.Add("<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] " + std::string(kEndless));
             pdf.MisplaceInTable(annot, 5);
             int contents = pdf.AddStream("", kSquare);
             addPage("/Contents " + Reference(contents) + " /Annots [" + Reference(annot) + "]");
         },
         true},
        {"negative length",
         [](MiniPdf& pdf, const auto& addPage) {
             addPage("/Contents " +
                     Reference(pdf.Add("<< /Length -5 >>\nstream\n" + std::string(kSquare) + "\nendstream")));
         },
         true},
        {"length beyond the file",
         [](MiniPdf& pdf, const auto& addPage) {
             addPage("/Contents " + Reference(pdf.Add("<< /Length 2000000000 >>\nstream\n" +
                                                      std::string(kSquare) + "\nendstream")));
         },
         true},
    };
}

bool ShowsSquare(const Raster& page) {
    auto grey = [&](int x, int y) { return page.samples.at(static_cast<size_t>(y * page.width + x)); };
    EXPECT_TRUE(page.width == 100 && page.height == 100) << page.width << " x " << page.height;
    EXPECT_GT(grey(15, 85), 200); // outside the square
    return page.width == 100 && grey(80, 20) < 128;
}

// poppler's rendering of one 1-based page, grey.
Raster PopplerPage(const std::string& path, int page) {
    std::string stem = path + "-" + std::to_string(page);
    std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -gray -singlefile -f " +
                          std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(path) + " " +
                          Quote(stem);
    EXPECT_EQ(RunCommand(command).exitCode, 0) << command;
    Raster raster;
    EXPECT_TRUE(ReadPnm(stem + ".pgm", raster)) << command;
    return raster;
}

std::string Stored(const PdfCollector& collector, const std::string& name) {
    std::string path = ScratchPath(name);
    WriteFileBytes(path, collector.bytes);
    return path;
}

// The file passes qpdf --check, and every page is the 300-point page of the source, whose square poppler
// shows when its content stream could be read.
void ExpectCarriedOver(const std::string& path, int pages, bool squareKept, const std::string& what) {
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(path)).exitCode, 0) << what;
    EXPECT_EQ(PdfinfoField(path, "Pages"), std::to_string(pages)) << what;
    std::string sizes = RunCommand("pdfinfo -f 1 -l " + std::to_string(pages) + " " + Quote(path)).output;
    int pageSized = 0;
    for (size_t at = sizes.find("size:  300 x 300 pts"); at != std::string::npos;
         at = sizes.find("size:  300 x 300 pts", at + 1)) {
        ++pageSized;
    }
    EXPECT_EQ(pageSized, pages) << what << "\n" << sizes;
    for (int page = 1; page <= pages; ++page) {
        EXPECT_EQ(ShowsSquare(PopplerPage(path, page)), squareKept) << what << " page " << page;
    }
}

TEST(DamagedObjectsTest, MergeAndSplitCarryThePageOverAsTheFileHasIt) {
    for (const DamagedPage& damaged : DamagedPages()) {
        std::string source = ScratchPath("damaged.pdf");
        WriteFileBytes(source, PdfWithPage(damaged.build));
        PdfCollector split;
        ASSERT_EQ(PdfFileSplit(source.c_str(), nullptr, 0, -1, &split, PdfCollector::Write), 0)
            << damaged.name;
        ExpectCarriedOver(Stored(split, "damaged-split.pdf"), 1, damaged.squareKept,
                          std::string("split, ") + damaged.name);
        const char* twice[] = {source.c_str(), source.c_str()};
        PdfCollector merged;
        ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &merged, PdfCollector::Write), 0) << damaged.name;
        ExpectCarriedOver(Stored(merged, "damaged-merged.pdf"), 2, damaged.squareKept,
                          std::string("merge, ") + damaged.name);
    }
}

TEST(DamagedObjectsTest, RenderingAndAnnotationsReadTheSamePage) {
    for (const DamagedPage& damaged : DamagedPages()) {
        std::vector<unsigned char> pdf = PdfWithPage(damaged.build);
        int size = static_cast<int>(pdf.size());
        PageCollector pages;
        ASSERT_EQ(ReadPdfStreamPageToImage(pdf.data(), size, 8, kDpi, 0, nullptr, &pages, nullptr,
                                           PageCollector::ReceivePage, nullptr),
                  0)
            << damaged.name;
        ASSERT_EQ(pages.pages.size(), 1u);
        EXPECT_EQ(ShowsSquare(DibToRaster(pages.pages[0].image)), damaged.squareKept) << damaged.name;
        JsonCollector annots;
        EXPECT_EQ(GetPdfAnnot(pdf.data(), size, -1, nullptr, JsonCollector::Receive, &annots), 0)
            << damaged.name;
        int pageCount = 0;
        EXPECT_EQ(GetPdfFileStreamPageCount(pdf.data(), size, &pageCount, nullptr), 0) << damaged.name;
        EXPECT_EQ(pageCount, 1) << damaged.name;
    }
}

// A page object that does not parse leaves nothing to carry over or draw; an empty page (or a blank
// letter-sized one) would pass for it.
TEST(DamagedObjectsTest, APageObjectThatIsNoDictionaryIsRefused) {
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300 /Contents 4 0 R >>");
    pdf.AddStream("", kSquare);
    std::vector<unsigned char> bytes = pdf.Bytes();
    std::string source = ScratchPath("unreadable-page.pdf");
    WriteFileBytes(source, bytes);
    PdfCollector output;
    EXPECT_EQ(PdfFileSplit(source.c_str(), nullptr, 0, -1, &output, PdfCollector::Write), 801);
    const char* inputs[] = {source.c_str()};
    EXPECT_EQ(PdfFilesMerge(inputs, nullptr, 1, &output, PdfCollector::Write), 801);
    EXPECT_EQ(output.calls, 0);
    KpdfrReader* reader = InitPdfReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(PdfReaderCreateDocument(reader), 0);
    EXPECT_EQ(PdfReaderMergePdfPages(reader, source.c_str(), nullptr, 0), 801);
    DestroyPdfReader(reader);
    PageCollector pages;
    EXPECT_EQ(ReadAllPdfStreamPageToImageEx(bytes.data(), static_cast<int>(bytes.size()), kDpi, 8, nullptr,
                                            &pages, PageCollector::ReceivePageEx),
              804);
    EXPECT_TRUE(pages.pages.empty());
    // The information names the page, so that a caller can say which one it was.
    JsonCollector info;
    ASSERT_EQ(ReadPDFStreamInfoAsJson(bytes.data(), static_cast<int>(bytes.size()), nullptr, &info,
                                      JsonCollector::Receive),
              0);
    Json::Value unreadable = info.Parsed()["unreadablePages"];
    ASSERT_TRUE(unreadable.isArray());
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].asInt(), 0);
}

} // namespace
} // namespace readertest
