// Merged and split files: page counts, qpdf --check, and the text of every page kept.
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

namespace readertest {
namespace {

// qpdf --check exits 0 for a clean file, 2 for errors, 3 for warnings.
int QpdfCheck(const std::string& path) {
    return RunCommand("qpdf --check " + Quote(path)).exitCode;
}

std::string StoreResult(const PdfCollector& collector, const std::string& name) {
    std::string path = ScratchPath(name);
    WriteFileBytes(path, collector.bytes);
    return path;
}

TEST(MergeSplitTest, MergedFileHoldsEveryPageInOrder) {
    READER_FIXTURE_OR_SKIP(first, FixtureId::Version13);
    READER_FIXTURE_OR_SKIP(second, FixtureId::ObjectStreams);
    READER_FIXTURE_OR_SKIP(third, FixtureId::Encrypted);
    const char* paths[] = {first->path.c_str(), second->path.c_str(), third->path.c_str()};
    const char* passwords[] = {nullptr, nullptr, third->password.c_str()};
    PdfCollector collector;
    ASSERT_EQ(PdfFilesMerge(paths, passwords, 3, &collector, PdfCollector::Write), 0);
    EXPECT_EQ(collector.calls, 1);
    std::string merged = StoreResult(collector, "merged.pdf");
    EXPECT_EQ(PdfinfoField(merged, "Pages"), "31");
    EXPECT_EQ(PdfinfoField(merged, "Encrypted"), "no");
    EXPECT_EQ(QpdfCheck(merged), 0);
    const struct {
        const Fixture* source;
        int sourcePage;
        int mergedPage;
    } pages[] = {{first, 1, 1},    {second, 1, 2}, {second, 9, 10},
                 {second, 15, 16}, {third, 1, 17}, {third, 15, 31}};
    for (const auto& page : pages) {
        EXPECT_EQ(PageText(merged, page.mergedPage),
                  PageText(page.source->path, page.sourcePage, page.source->password))
            << "merged page " << page.mergedPage;
    }
}

TEST(MergeSplitTest, SplitKeepsTheRangeAndItsText) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::LinearizedLarge);
    PdfCollector collector;
    ASSERT_EQ(PdfFileSplit(source->path.c_str(), nullptr, 4, 7, &collector, PdfCollector::Write), 0);
    std::string part = StoreResult(collector, "split.pdf");
    EXPECT_EQ(PdfinfoField(part, "Pages"), "4");
    EXPECT_EQ(PdfinfoField(part, "Title"), PdfinfoField(source->path, "Title"));
    EXPECT_EQ(QpdfCheck(part), 0);
    for (int page = 1; page <= 4; ++page) {
        EXPECT_EQ(PageText(part, page), PageText(source->path, page + 4)) << "page " << page;
    }
    PdfCollector tail;
    ASSERT_EQ(PdfFileSplit(source->path.c_str(), nullptr, 160, -1, &tail, PdfCollector::Write), 0);
    EXPECT_EQ(PdfinfoField(StoreResult(tail, "tail.pdf"), "Pages"), "9");
}

// A one-page form: a text field that is its own widget.
std::vector<unsigned char> FormPdf() {
    OnePage page;
    page.pageEntries = "/Annots [5 0 R]";
    page.catalogEntries = "/AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >>";
    page.extraObjects = {
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Kestrel) /Rect [72 700 272 720] "
        "/P 3 0 R >>"};
    return OnePagePdf(page);
}

TEST(MergeSplitTest, WholeFilesBringTheirFormFields) {
    std::string path = ScratchPath("form.pdf");
    WriteFileBytes(path, FormPdf());
    const char* twice[] = {path.c_str(), path.c_str()};
    PdfCollector merged;
    ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &merged, PdfCollector::Write), 0);
    std::string stored = StoreResult(merged, "form-merged.pdf");
    EXPECT_EQ(QpdfCheck(stored), 0);
    int kinds = 0;
    ASSERT_EQ(GetPdfContentType(merged.bytes.data(), static_cast<int>(merged.bytes.size()), &kinds, nullptr),
              0);
    EXPECT_TRUE(kinds & KPDFR_KIND_FORM_FIELDS);
    // Both fields, each the widget on its own page.
    std::string fields = RunCommand("mutool show " + Quote(stored) + " Root/AcroForm/Fields").output;
    std::string firstWidget = RunCommand("mutool show " + Quote(stored) + " Root/Pages/Kids/1/Annots").output;
    std::string secondWidget =
        RunCommand("mutool show " + Quote(stored) + " Root/Pages/Kids/2/Annots").output;
    EXPECT_EQ(fields, "[ " + firstWidget.substr(2, firstWidget.size() - 5) + " " +
                          secondWidget.substr(2, secondWidget.size() - 5) + " ]\n");
}

// Three pages "one", "two", "three": a radio group "choice" with a widget on the first page and one on
// the third, and a field "ghost" that is its own widget, on no page's /Annots, naming the third page as
// its page (/P) and as its action's destination.
std::vector<unsigned char> FormPagesPdf() {
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 13 0 R] >> >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    const char* annots[] = {"/Annots [11 0 R]", "", "/Annots [12 0 R]"};
    for (int i = 0; i < 3; ++i) {
        pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 9 0 R >> >> "
                "/Contents " +
                std::to_string(6 + i) + " 0 R " + annots[i] + " >>");
    }
    for (const char* word : {"one", "two", "three"}) {
        pdf.AddStream("", std::string("BT /F1 24 Tf 40 100 Td (") + word + ") Tj ET");
    }
    pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Add("<< /FT /Btn /Ff 49152 /T (choice) /Kids [11 0 R 12 0 R] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [20 20 40 40] /P 3 0 R >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [20 20 40 40] /P 5 0 R >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (ghost) /Rect [0 0 10 10] /P 5 0 R "
            "/A << /S /GoTo /D [5 0 R /Fit] >> >>");
    return pdf.Bytes();
}

// A split keeps the fields of the widgets it keeps (every field when it takes every page), and nothing a
// field points at brings another page along.
TEST(MergeSplitTest, SplitKeepsTheFieldsOfItsWidgetsAndNoOtherPage) {
    std::string path = ScratchPath("form-pages.pdf");
    WriteFileBytes(path, FormPagesPdf());
    for (const auto& [first, last] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{0, 2}}) {
        std::string range = std::to_string(first) + "-" + std::to_string(last);
        PdfCollector collector;
        ASSERT_EQ(PdfFileSplit(path.c_str(), nullptr, first, last, &collector, PdfCollector::Write), 0);
        std::string part = StoreResult(collector, "form-part-" + range + ".pdf");
        EXPECT_EQ(QpdfComplaints("--check", part), "") << range;
        EXPECT_EQ(StructureDifferences("split " + Quote(path) + " " + std::to_string(first) + " " +
                                       std::to_string(last) + " " + Quote(part)),
                  "")
            << range;
        std::string pageObjects =
            RunCommand("qpdf --qdf --object-streams=disable " + Quote(part) + " - | grep -c '/Type /Page$'")
                .output;
        EXPECT_EQ(pageObjects, std::to_string(last - first + 1) + "\n") << range;
    }
}

// One page whose name tree holds a destination for its link, one for its outline item and one that
// nothing uses; it opens with a go-to action to its page.
std::vector<unsigned char> NamedDestinationsPdf() {
    OnePage page;
    page.pageEntries = "/Annots [5 0 R]";
    page.catalogEntries =
        "/Names << /Dests 6 0 R >> /Outlines 7 0 R /OpenAction << /S /GoTo /D [3 0 R /Fit] >>";
    page.extraObjects = {
        "<< /Type /Annot /Subtype /Link /Rect [72 700 272 720] /Dest (linked) >>",
        "<< /Names [(linked) [3 0 R /XYZ 0 792 0] (outlined) [3 0 R /Fit] (unused) [3 0 R /Fit]] >>",
        "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
        "<< /Title (Item) /Parent 7 0 R /Dest (outlined) >>"};
    return OnePagePdf(page);
}

// Only the names that something carried over uses come along; the second copy's get a suffix.
TEST(MergeSplitTest, NamedDestinationsInUseAreCarried) {
    std::string path = ScratchPath("named.pdf");
    WriteFileBytes(path, NamedDestinationsPdf());
    const char* twice[] = {path.c_str(), path.c_str()};
    PdfCollector collector;
    ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &collector, PdfCollector::Write), 0);
    std::string merged = StoreResult(collector, "named-merged.pdf");
    EXPECT_EQ(QpdfComplaints("--check", merged), "");
    std::string strings =
        RunCommand("qpdf --qdf --object-streams=disable " + Quote(merged) +
                   " - | grep -ao '(linked[^)]*)\\|(outlined[^)]*)\\|(unused[^)]*)' | sort | uniq -c")
            .output;
    // Each name once in the tree and once where it is used.
    EXPECT_EQ(strings, "      2 (linked)\n      2 (linked-2)\n      2 (outlined)\n      2 (outlined-2)\n");
    std::string opening =
        RunCommand("/usr/bin/python3 -c 'import pikepdf, sys; pdf = pikepdf.open(sys.argv[1]); "
                   "print(pdf.Root.OpenAction.D[0].objgen == pdf.pages[0].objgen)' " +
                   Quote(merged))
            .output;
    EXPECT_EQ(opening, "True\n");
}

// Three pages "one", "two", "three", the first two under an inner node whose /Count is given; page three
// holds a link to page one.
std::vector<unsigned char> NestedTreePdf(int innerCount) {
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 >>");
    pdf.Add("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count " + std::to_string(innerCount) + " >>");
    const char* words[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        pdf.Add(std::string("<< /Type /Page /Parent ") + (i < 2 ? "3" : "2") +
                " 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 8 0 R >> >> /Contents " +
                std::to_string(9 + i) + " 0 R" + (i == 2 ? " /Annots [7 0 R]" : "") + " >>");
    }
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 100 50] /Dest [4 0 R /Fit] >>");
    pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const char* word : words) {
        pdf.AddStream("", std::string("BT /F1 24 Tf 40 100 Td (") + word + ") Tj ET");
    }
    return pdf.Bytes();
}

// Pages are taken as MuPDF counts them through the tree, also where an inner node's /Count lies
// (MuPDF then reads pages one and three).
TEST(MergeSplitTest, PagesFollowTheTreeAsMuPdfCountsIt) {
    const struct {
        int innerCount;
        std::vector<std::string> texts;
    } cases[] = {{2, {"one", "two", "three"}}, {1, {"one", "three"}}};
    for (const auto& c : cases) {
        std::string path = ScratchPath("nested-" + std::to_string(c.innerCount) + ".pdf");
        WriteFileBytes(path, NestedTreePdf(c.innerCount));
        const char* twice[] = {path.c_str(), path.c_str()};
        PdfCollector collector;
        ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &collector, PdfCollector::Write), 0);
        std::string merged = StoreResult(collector, "nested-merged.pdf");
        EXPECT_EQ(QpdfCheck(merged), 0);
        size_t count = c.texts.size();
        ASSERT_EQ(PdfinfoField(merged, "Pages"), std::to_string(2 * count));
        for (size_t page = 0; page < 2 * count; ++page) {
            EXPECT_EQ(PageText(merged, static_cast<int>(page) + 1), c.texts[page % count] + "\n\n\f")
                << "inner count " << c.innerCount << ", page " << page + 1;
        }
    }
}

// A split reads no page before its range (the inner node is passed over by its /Count), and a link to
// such a page brings neither the page nor a destination along.
TEST(MergeSplitTest, SplitFollowsTheTreeAsMuPdfCountsIt) {
    const struct {
        int innerCount;
        int page;
        const char* text;
    } cases[] = {{2, 2, "three"}, {1, 1, "three"}, {2, 1, "two"}};
    for (const auto& c : cases) {
        std::string path = ScratchPath("nested-" + std::to_string(c.innerCount) + ".pdf");
        WriteFileBytes(path, NestedTreePdf(c.innerCount));
        PdfCollector collector;
        ASSERT_EQ(PdfFileSplit(path.c_str(), nullptr, c.page, c.page, &collector, PdfCollector::Write), 0);
        std::string part = StoreResult(collector, "nested-part.pdf");
        EXPECT_EQ(QpdfCheck(part), 0);
        EXPECT_EQ(PageText(part, 1), std::string(c.text) + "\n\n\f") << "inner count " << c.innerCount;
        std::vector<unsigned char> bytes = ReadFileBytes(part);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("(one) Tj"), std::string::npos)
            << "inner count " << c.innerCount;
        if (std::string(c.text) == "three") {
            std::string link =
                RunCommand("mutool show " + Quote(part) + " Root/Pages/Kids/1/Annots/1").output;
            EXPECT_NE(link.find("/Link"), std::string::npos) << link;
            EXPECT_EQ(link.find("/Dest"), std::string::npos) << link;
        }
    }
}

TEST(MergeSplitTest, RefusesBadRequests) {
    READER_FIXTURE_OR_SKIP(source, FixtureId::ObjectStreams);
    READER_FIXTURE_OR_SKIP(locked, FixtureId::Encrypted);
    PdfCollector collector;
    const char* path = source->path.c_str();
    EXPECT_EQ(PdfFileSplit(path, nullptr, 3, 2, &collector, PdfCollector::Write), 803);
    EXPECT_EQ(PdfFileSplit(path, nullptr, 0, 15, &collector, PdfCollector::Write), 803);
    EXPECT_EQ(PdfFileSplit(path, nullptr, -1, 2, &collector, PdfCollector::Write), 803);
    EXPECT_EQ(PdfFileSplit(nullptr, nullptr, 0, 1, &collector, PdfCollector::Write), 4);
    EXPECT_EQ(PdfFileSplit(path, nullptr, 0, 1, &collector, nullptr), 4);
    EXPECT_EQ(PdfFileSplit("/nonexistent-folder/in.pdf", nullptr, 0, 1, &collector, PdfCollector::Write),
              411);
    EXPECT_EQ(PdfFileSplit(locked->path.c_str(), "wrong", 0, 1, &collector, PdfCollector::Write), 802);
    EXPECT_EQ(PdfFileSplit(locked->path.c_str(), nullptr, 0, 1, &collector, PdfCollector::Write), 802);
    EXPECT_EQ(collector.calls, 0);

    const char* paths[] = {path, nullptr};
    EXPECT_EQ(PdfFilesMerge(paths, nullptr, 2, &collector, PdfCollector::Write), 4);
    EXPECT_EQ(PdfFilesMerge(paths, nullptr, 0, &collector, PdfCollector::Write), 4);
    EXPECT_EQ(PdfFilesMerge(nullptr, nullptr, 1, &collector, PdfCollector::Write), 4);
    EXPECT_EQ(collector.calls, 0);

    PdfCollector refusing;
    refusing.refuse = true;
    EXPECT_EQ(PdfFilesMerge(paths, nullptr, 1, &refusing, PdfCollector::Write), 805);
    EXPECT_EQ(PdfFileSplit(path, nullptr, 0, 0, &refusing, PdfCollector::Write), 805);
}

} // namespace
} // namespace readertest
