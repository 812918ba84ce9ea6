// Annotations read back as the JSON the writer accepts.
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <sstream>

namespace readertest {
namespace {

// A one-page document with four annotations that refer to one another by object number. /Annots,
// /Popup, /Parent and /IRT expect the strings below to be objects 5 to 8 in this order, so adding
// or moving one means renumbering the references.
std::vector<unsigned char> AnnotatedPdf() {
    OnePage page;
    page.contents = "BT ET";
    page.pageEntries = "/Annots [5 0 R 6 0 R 7 0 R 8 0 R]";
    page.extraObjects = {
        "<< /Type /Annot /Subtype /Square /Rect [300 400 100 200] /C [1 0 0] /IC [0 0 1] /F 4 /Contents "
        "(Box) "
        "/T (Reviewer) /M (D:20240101120000Z) /NM (square-1) /BS << /W 2 /S /D /D [3 2] >> /CA 0.5 "
        "/Popup 6 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [300 400 400 500] /Parent 5 0 R /Open true >>",
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /IRT 5 0 R /Name /Comment /Contents <FEFF00E9> "
        "/F 6 >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [50 50 150 70] /C [0.5] "
        "/QuadPoints [50 70 150 70 50 50 150 50] >>",
    };
    return OnePagePdf(page);
}

// Reads from memory when a size is given and from a path when the size is 0; a page index of -1
// takes the whole document. The code is checked here, so a caller that expects a failure can
// ignore the null value it gets back.
Json::Value ReadAnnotations(const void* pathOrData, long long size, int pageIndex, int expectedCode = 0) {
    JsonCollector collector;
    EXPECT_EQ(GetPdfAnnot(pathOrData, size, pageIndex, nullptr, JsonCollector::Receive, &collector),
              expectedCode);
    return expectedCode == 0 ? collector.Parsed() : Json::Value();
}

TEST(AnnotationTest, EveryDescribedKeyComesBack) {
    std::vector<unsigned char> pdf = AnnotatedPdf();
    Json::Value annots = ReadAnnotations(pdf.data(), static_cast<long long>(pdf.size()), -1)["annot"];
    ASSERT_EQ(annots.size(), 4u);

    const Json::Value& square = annots[0];
    EXPECT_EQ(square["type"], "Square");
    EXPECT_EQ(square["page"], 0);
    // The file gives the corners the other way round, [300 400 100 200]; they come back ordered as
    // left, bottom, right, top.
    const double rectangle[] = {100, 200, 300, 400};
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(square["rectangle"][i].asDouble(), rectangle[i]);
    }
    // Colour components between 0 and 1 in the file are given as 0 to 255.
    EXPECT_EQ(square["color"][0], 255);
    EXPECT_EQ(square["color"][1], 0);
    EXPECT_EQ(square["interiorColor"][2], 255);
    // /F 4 has the print bit alone. The reply further down has /F 6, which is 4 + 2, print and
    // hidden, and so gives two names.
    EXPECT_EQ(square["flags"].size(), 1u);
    EXPECT_EQ(square["flags"][0], "print");
    EXPECT_EQ(square["contents"], "Box");
    EXPECT_EQ(square["title"], "Reviewer");
    EXPECT_EQ(square["modifiedDate"], "D:20240101120000Z");
    EXPECT_EQ(square["name"], "square-1");
    EXPECT_EQ(square["opacity"].asDouble(), 0.5);
    EXPECT_EQ(square["borderStyle"]["width"].asDouble(), 2);
    EXPECT_EQ(square["borderStyle"]["style"], "D");
    EXPECT_EQ(square["borderStyle"]["dash"][1], 2);
    // References between annotations come back as positions in the list, not as object numbers:
    // the popup is object 6 in the file and entry 1 here. In the same way the reply's /IRT 5 0 R
    // becomes 0.
    EXPECT_EQ(square["popup"], 1);

    EXPECT_EQ(annots[1]["type"], "Popup");
    EXPECT_EQ(annots[1]["open"], true);

    const Json::Value& reply = annots[2];
    EXPECT_EQ(reply["type"], "Text");
    EXPECT_EQ(reply["inReplyTo"], 0);
    EXPECT_EQ(reply["iconName"], "Comment");
    // The file holds FEFF 00E9, UTF-16 with a byte order mark, and the reader gives the same
    // letter in UTF-8.
    EXPECT_EQ(reply["contents"], "\xC3\xA9");
    EXPECT_EQ(reply["flags"].size(), 2u);

    const Json::Value& highlight = annots[3];
    EXPECT_EQ(highlight["quadPoints"].size(), 8u);
    // A single colour component is a grey, so it is repeated for red, green and blue: 0.5 * 255 =
    // 127.5, rounded to 128.
    EXPECT_EQ(highlight["color"][0], 128);
    EXPECT_EQ(highlight["color"][2], 128);
}

TEST(AnnotationTest, ReadsFromAPathAndOnePage) {
    std::string path = ScratchPath("annotated.pdf");
    WriteFileBytes(path, AnnotatedPdf());
    EXPECT_EQ(ReadAnnotations(path.c_str(), 0, 0)["annot"].size(), 4u);
    // Page indexes count from 0, so 1 is already past the end of this one-page file, and -2 is
    // refused too because -1 is the one negative index with a meaning. A file that cannot be
    // opened has a code of its own, and a null input shares its code with a null callback.
    ReadAnnotations(path.c_str(), 0, 1, 803);
    ReadAnnotations(path.c_str(), 0, -2, 803);
    ReadAnnotations("/nonexistent-folder/in.pdf", 0, -1, 411);
    ReadAnnotations(nullptr, 0, -1, 4);
    JsonCollector collector;
    EXPECT_EQ(GetPdfAnnot(path.c_str(), 0, -1, nullptr, nullptr, &collector), 4);
}

TEST(AnnotationTest, RealFileLinksAreListed) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    Json::Value annots =
        ReadAnnotations(fixture->bytes.data(), static_cast<long long>(fixture->bytes.size()), -1);
    // Stops here if there is no list, because the loop would then run over nothing and the test
    // would pass without checking a single annotation.
    ASSERT_TRUE(annots["annot"].isArray());
    for (const Json::Value& annot : annots["annot"]) {
        EXPECT_TRUE(annot["type"].isString());
        EXPECT_GE(annot["page"].asInt(), 0);
        EXPECT_LT(annot["page"].asInt(), 15);
    }
}

TEST(AnnotationTest, AnnotationsSurviveSplittingAndMerging) {
    std::string path = ScratchPath("annotated-source.pdf");
    WriteFileBytes(path, AnnotatedPdf());
    PdfCollector split;
    ASSERT_EQ(PdfFileSplit(path.c_str(), nullptr, 0, 0, &split, PdfCollector::Write), 0);
    Json::Value annots =
        ReadAnnotations(split.bytes.data(), static_cast<long long>(split.bytes.size()), -1)["annot"];
    ASSERT_EQ(annots.size(), 4u);
    // Object numbers may change when pages are copied, but the order on the page may not, so the
    // positions have to be the same as in the source.
    EXPECT_EQ(annots[0]["popup"], 1);
    EXPECT_EQ(annots[2]["inReplyTo"], 0);
    const char* twice[] = {path.c_str(), path.c_str()};
    PdfCollector merged;
    ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &merged, PdfCollector::Write), 0);
    // Page index 1 is the second copy. The page keeps its number within the document, while the
    // popup's position counts within the returned list: it is 1 and not 5, although four
    // annotations of the first copy come before.
    annots = ReadAnnotations(merged.bytes.data(), static_cast<long long>(merged.bytes.size()), 1)["annot"];
    ASSERT_EQ(annots.size(), 4u);
    EXPECT_EQ(annots[0]["page"], 1);
    EXPECT_EQ(annots[0]["popup"], 1);
    std::string stored = ScratchPath("annotated-merged.pdf");
    WriteFileBytes(stored, merged.bytes);
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(stored)).exitCode, 0);
}

// Two pages. The first has links to a web page, to page 2 by reference, to page 2 by a named destination
// (found in the name tree), to a name nothing defines, and widgets of a field tree: "form.name" (text,
// inherited value), a checkbox "agree" (/Yes), a list "colours" with two choices, a radio group and a
// push button.
std::vector<unsigned char> LinksAndFieldsPdf() {
    // References use object numbers that follow the order of the Add calls: catalog 1, page tree
    // 2, pages 3 and 4, links 5 to 8, the parent field 9 and widgets 10 to 14. A new object put in
    // between would shift the later ones.
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(second) [4 0 R /Fit]] >> >> "
            "/AcroForm << /Fields [9 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >> >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    // Object 9 is missing from /Annots because it is a field without a widget, which is why the
    // test expects nine annotations from objects 5 to 14.
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
            "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.Add(
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.org/a) >> >>");
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /XYZ 0 200 0] >>");
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D (second) >> >>");
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /nowhere >>");
    // Type and value stand on this parent alone; its kid adds just the second part of the name.
    // The reader has to climb /Parent to get "form.name", "text" and "Kestrel" for the widget.
    pdf.Add("<< /T (form) /FT /Tx /V (Kestrel) /Kids [10 0 R] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Parent 9 0 R /T (name) /Rect [0 0 10 10] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /Rect [0 0 10 10] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /FT /Ch /T (colours) /V [(red) (blue)] /Rect [0 0 10 10] >>");
    // The button kinds differ in /Ff: 32768 marks a radio button, here together with 16384, which
    // forbids switching it off, and 65536 marks a push button. With neither kind's bit set, as in
    // "agree", a /Btn field is a checkbox.
    pdf.Add("<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 49152 /T (pick) /V /b /Rect [0 0 10 10] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (go) /Rect [0 0 10 10] >>");
    return pdf.Bytes();
}

// Links say where they lead, widgets which field they show; the other annotations have none of these keys.
TEST(AnnotationTest, LinksGiveTheirTargetsAndWidgetsTheirFields) {
    std::vector<unsigned char> pdf = LinksAndFieldsPdf();
    Json::Value annots = ReadAnnotations(pdf.data(), static_cast<long long>(pdf.size()), -1)["annot"];
    ASSERT_EQ(annots.size(), 9u);
    const char* keys[] = {"uri",       "destinationPage", "destinationName",
                          "fieldName", "fieldType",       "fieldValue"};
    // Rows follow the annotations and columns follow keys. An empty string means that the key is
    // absent; other entries are JSON text, so a string has its own quotes and the page number has
    // none.
    const char* expected[][6] = {
        {"\"https://example.org/a\"", "", "", "", "", ""},
        {"", "1", "", "", "", ""},
        {"", "1", "\"second\"", "", "", ""},
        {"", "", "\"nowhere\"", "", "", ""},
        {"", "", "", "\"form.name\"", "\"text\"", "\"Kestrel\""},
        {"", "", "", "\"agree\"", "\"checkbox\"", "\"Yes\""},
        {"", "", "", "\"colours\"", "\"listbox\"", "[\"red\",\"blue\"]"},
        {"", "", "", "\"pick\"", "\"radiobutton\"", "\"b\""},
        {"", "", "", "\"go\"", "\"pushbutton\"", ""},
    };
    Json::StreamWriterBuilder compact;
    // An empty indentation makes the writer put no spaces or line breaks into arrays, so the list
    // value can be compared as ["red","blue"].
    compact["indentation"] = "";
    for (Json::ArrayIndex i = 0; i < annots.size(); ++i) {
        for (int k = 0; k < 6; ++k) {
            const Json::Value& value = annots[i][keys[k]];
            EXPECT_EQ(value.isNull() ? "" : Json::writeString(compact, value), expected[i][k])
                << i << " " << keys[k];
        }
    }
    std::vector<unsigned char> plain = AnnotatedPdf();
    for (const Json::Value& annot :
         ReadAnnotations(plain.data(), static_cast<long long>(plain.size()), -1)["annot"]) {
        for (const char* key : keys) {
            EXPECT_FALSE(annot.isMember(key)) << key;
        }
    }
}

// Page 1 links to page 2 (explicit destination) and to itself (GoTo action); page 2 links to page 1.
std::vector<unsigned char> LinkedPdf() {
    // Object numbers follow the Add calls here too: pages are 3 and 4, the links of page 1 are 5
    // and 6, the link of page 2 is 7. /XYZ stands in the link from page 1 to page 2 and nowhere
    // else, so the split test can tell by searching for it whether that destination is still
    // there.
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R] >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R] >>");
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 3 0 R /Dest [4 0 R /XYZ 0 200 0] >>");
    pdf.Add(
        "<< /Type /Annot /Subtype /Link /Rect [20 0 30 10] /P 3 0 R /A << /S /GoTo /D [3 0 R /Fit] >> >>");
    pdf.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 4 0 R /Dest [3 0 R /Fit] >>");
    return pdf.Bytes();
}

TEST(AnnotationTest, LinksLeadToTheNewPagesOrNowhere) {
    std::string path = ScratchPath("linked.pdf");
    WriteFileBytes(path, LinkedPdf());
    PdfCollector first;
    // First and last page index are both 0, so the part holds page 1 and the target of its first
    // link stays behind.
    ASSERT_EQ(PdfFileSplit(path.c_str(), nullptr, 0, 0, &first, PdfCollector::Write), 0);
    std::string part = ScratchPath("linked-first.pdf");
    WriteFileBytes(part, first.bytes);
    EXPECT_EQ(PdfinfoField(part, "Pages"), "1");
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(part)).exitCode, 0);
    // The link to page 2 lost its destination; the one to page 1 names the new page 1; nothing of
    // page 2 came along.
    std::string objects = RunCommand("qpdf --qdf --object-streams=disable " + Quote(part) + " -").output;
    EXPECT_EQ(objects.find("/XYZ"), std::string::npos);
    EXPECT_NE(objects.find("/Fit"), std::string::npos);
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quote(part)).output, "1\n");
    // The second search starts one character after the first match, so finding nothing means there
    // is no second page object. The newline in the pattern keeps /Pages from matching.
    EXPECT_EQ(objects.find("/Type /Page\n", objects.find("/Type /Page\n") + 1), std::string::npos);

    const char* twice[] = {path.c_str(), path.c_str()};
    PdfCollector merged;
    ASSERT_EQ(PdfFilesMerge(twice, nullptr, 2, &merged, PdfCollector::Write), 0);
    std::string whole = ScratchPath("linked-merged.pdf");
    WriteFileBytes(whole, merged.bytes);
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(whole)).exitCode, 0);
    EXPECT_EQ(PdfinfoField(whole, "Pages"), "4");
    // Each copy's links lead into that copy: page 1 to page 2 and itself, page 4 to page 3.
    // (mutool show counts array elements from 1.)
    std::string kids = RunCommand("mutool show " + Quote(whole) + " Root/Pages/Kids").output;
    // mutool shows the object a path leads to, headed by its number.
    auto show = [&](const std::string& objectPath) {
        std::string shown = RunCommand("mutool show " + Quote(whole) + " " + objectPath).output;
        return shown.substr(0, shown.find('\n'));
    };
    // Reads the references after the bracket three tokens at a time: "3 0 R" gives "3 0 obj", the
    // form in which show reports an object. The loop ends at the closing bracket, which is not a
    // number.
    std::istringstream refs(kids.substr(kids.find('[') + 1));
    std::vector<std::string> pages;
    int number = 0;
    std::string generation;
    std::string r;
    while (refs >> number >> generation >> r) {
        pages.push_back(std::to_string(number) + " 0 obj");
    }
    ASSERT_EQ(pages.size(), 4u);
    // Paths count from 1 and the vector from 0, so Kids/4 is pages[3]. The first element of a
    // destination is its page: the copy's second page here, and pages[2], the first page of the
    // second copy, for the link on page 4.
    EXPECT_EQ(show("Root/Pages/Kids/1/Annots/1/Dest/1"), pages[1]);
    EXPECT_EQ(show("Root/Pages/Kids/1/Annots/2/A/D/1"), pages[0]);
    EXPECT_EQ(show("Root/Pages/Kids/4/Annots/1/Dest/1"), pages[2]);
    // /P names the page an annotation sits on and has to follow the copy as well, or it would
    // still point into the first one.
    EXPECT_EQ(show("Root/Pages/Kids/4/Annots/1/P"), pages[3]);
}

} // namespace
} // namespace readertest
