/*
 * Draws paths described in JSON and checks the PDF operators they turn into, the graphics state
 * that transparency needs, the painted pixels and the log messages. DrawPaths does the common
 * work: it adds the paths to one page of an in-memory document, finishes it, saves the bytes to a
 * temporary file, has that file checked and reads the page's content streams back. The tests then
 * compare those streams as exact text or hand the bytes to other PDF programs. The test of bad
 * input drives a writer directly, because it also needs a page after the document has ended.
 */
#include "WriterHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

struct DrawnPage {
    // The code of the last path tried; it stays -1 when there was none.
    int result = -1;
    std::string bytes;
    // The page's content streams in order, one for each path added.
    std::vector<std::string> contents;
};

DrawnPage DrawPaths(const std::vector<std::string>& paths, const char* config = "{}") {
    DrawnPage drawn;
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    PdfPage* page = AddPdfPage(writer, 200, 200);
    for (const std::string& path : paths) {
        drawn.result = AddPathToPage(writer, page, path.c_str());
        // Stops at the first refused path and keeps its code. The page and the document are still
        // finished, so the file must be valid even then.
        if (drawn.result != PDF_OK)
            break;
    }
    EndWritePdfPage(writer, page);
    drawn.bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    kpdftest::TempFolder folder;
    const std::string file = folder.Path("paths.pdf");
    // PageContents takes the path of a file, so the bytes have to be on disk before it runs.
    kpdftest::WriteFile(file, drawn.bytes);
    EXPECT_EQ(kpdftest::CheckPdf(file), "");
    drawn.contents = QpdfObjects(drawn.bytes).PageContents(file);
    return drawn;
}

// For a single path: the text of the first content stream, or an empty string if the page has
// none.
std::string Drawn(const std::string& path, const char* config = "{}") {
    const DrawnPage page = DrawPaths({path}, config);
    EXPECT_EQ(page.result, PDF_OK) << path;
    return page.contents.empty() ? std::string() : page.contents[0];
}

// Each segment is x, y, kind and whether to close: kind 2 moves, 0 draws a line and 1 is a curve
// point. The outer braces are left out so that the cases can add further members to the same
// object.
const std::string kTriangle = "\"segments\": [[10,10,2,false],[100,10,0,false],[100,100,0,true]]";

} // namespace

TEST(Paths, OperatorSequencesFollowTheItem) {
    // A plain item is stroked. Fill type 2 without a stroke gives f, type 1 with one gives B*, and
    // the unknown type 7 without a stroke leaves n, which paints nothing. Three curve points make
    // one c; two alone are dropped. Values of the wrong type or out of range are left out without
    // spoiling the rest: colour part 256 and line cap 3 write no operator, and the dash array [4,
    // "x", 2] becomes [ 4 2 ].
    const std::pair<std::string, std::string> cases[] = {
        {"{" + kTriangle + "}", "q\r\n10 10 m\r\n100 10 l\r\n100 100 l\r\nh\r\nS\r\nQ\r\n"},
        {"{" + kTriangle + ", \"fillType\": 2, \"isStroke\": false}",
         "q\r\n10 10 m\r\n100 10 l\r\n100 100 l\r\nh\r\nf\r\nQ\r\n"},
        {"{" + kTriangle + ", \"fillType\": 1}", "q\r\n10 10 m\r\n100 10 l\r\n100 100 l\r\nh\r\nB*\r\nQ\r\n"},
        {"{" + kTriangle + ", \"fillType\": 7, \"isStroke\": false}",
         "q\r\n10 10 m\r\n100 10 l\r\n100 100 l\r\nh\r\nn\r\nQ\r\n"},
        {"{\"segments\": [[0,0,2,false],[10,20,1,false],[30,40,1,false],[50,60,1,true]]}",
         "q\r\n0 0 m\r\n10 20 30 40 50 60 c\r\nh\r\nS\r\nQ\r\n"},
        {"{\"segments\": [[0,0,2,false],[10,20,1,false],[30,40,1,false]]}", "q\r\n0 0 m\r\nS\r\nQ\r\n"},
        {"{\"segments\": [[0,0,2,false],[1,1,\"x\",false],[5,5,0]]}", "q\r\n0 0 m\r\nS\r\nQ\r\n"},
        {"{\"strokeColor\": [255, 0, 0], \"fillColor\": [0, 0, 0]}", "q\r\n1 0 0 RG\r\nS\r\nQ\r\n"},
        {"{\"strokeColor\": [256, 0, 0]}", "q\r\nS\r\nQ\r\n"},
        {"{\"lineWidth\": 2.5, \"lineCap\": 1, \"lineJoin\": 2, \"miterLimit\": 4, \"dashArray\": [4, \"x\", "
         "2], "
         "\"dashPhase\": 1}",
         "q\r\n2.5 w\r\n1 J\r\n2 j\r\n4 M\r\n[ 4 2 ] 1 d\r\nS\r\nQ\r\n"},
        {"{\"lineCap\": 3, \"dashArray\": [], \"renderMode\": 8, \"rotate\": 45, \"position\": [5, 5]}",
         "q\r\nS\r\nQ\r\n"},
        {"{\"blendMode\": \"Multiply\"}", "q\r\nS\r\nQ\r\n"},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(Drawn(json), expected) << json;
}

TEST(Paths, TransparencyMakesAGraphicStateExceptInArchivalOutputOfTheFirstPart) {
    const std::string item =
        "{\"fillColor\": [0, 0, 255, 128], \"blendMode\": \"Multiply\", " + kTriangle + ", \"fillType\": 2}";
    const DrawnPage page = DrawPaths({item});
    ASSERT_EQ(page.contents.size(), 1u);
    // The first 22 characters are q, the gs operator and the fill colour with their line ends (3 +
    // 9 + 10), so the state is set before any drawing.
    EXPECT_EQ(page.contents[0].substr(0, 22), "q\r\n/GS1 gs\r\n0 0 1 rg\r\n");
    // The stroke has no alpha and keeps 1, while the fill's 128 becomes 128 / 255 = 0.501961.
    EXPECT_NE(page.bytes.find("/CA 1\r\n"), std::string::npos);
    EXPECT_NE(page.bytes.find("/ca 0.501961\r\n"), std::string::npos);
    EXPECT_NE(page.bytes.find("/BM /Multiply"), std::string::npos);
    // In this output type the gs operator is missing and the colour follows q directly (3 + 10
    // characters). The path is still accepted and drawn, only without its transparency.
    EXPECT_EQ(Drawn(item, "{\"pdfOutputType\": 1}").substr(0, 13), "q\r\n0 0 1 rg\r\n");
}

TEST(Paths, EachCallIsAStreamAndPaintsWhereItSays) {
    const DrawnPage page =
        DrawPaths({"{\"segments\": [[0,0,2,false],[100,0,0,false],[100,100,0,false],[0,100,0,true]], "
                   "\"fillType\": 2, \"isStroke\": false, \"fillColor\": [255, 0, 0]}",
                   "{\"segments\": [[150,150,2,false],[190,190,0,false]], \"lineWidth\": 4}"});
    EXPECT_EQ(page.contents.size(), 2u);
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("page.pdf"), page.bytes);
    // One pixel per 4 points: the red square covers the lower-left quarter of the page.
    kpdftest::Run("pdftoppm -r 18 -singlefile " + kpdftest::Quote(folder.Path("page.pdf")) + " " +
                  kpdftest::Quote(folder.Path("page")));
    const std::string ppm = kpdftest::ReadFile(folder.Path("page.ppm"));
    ASSERT_GT(ppm.size(), 100u);
    // The pixels are the last 50 * 50 * 3 bytes of the image, so the header is whatever stands
    // before them and needs no parsing.
    const size_t header = ppm.size() - 50 * 50 * 3;
    // Image rows run downwards while PDF coordinates run upwards: pixel (10, 40) begins at x = 40
    // and 160 points below the top, which is y = 40 and inside the red square.
    auto pixel = [&](int x, int yFromTop) { return ppm.substr(header + (yFromTop * 50 + x) * 3, 3); };
    // The s suffix keeps the zero bytes; as a plain C string the colour would end after its first
    // byte.
    EXPECT_EQ(pixel(10, 40), "\xFF\x00\x00"s);
    EXPECT_EQ(pixel(45, 45), "\xFF\xFF\xFF"s);
    // The cast matters where char is signed: a white 0xFF would be -1 there and pass as dark.
    EXPECT_LT(static_cast<unsigned char>(pixel(40, 10)[0]), 0xE0); // the line crosses (160, 160)
}

TEST(Paths, BadInputGivesTheDocumentedCodes) {
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", nullptr, &code);
    PdfPage* page = AddPdfPage(writer, 100, 100);
    EXPECT_EQ(AddPathToPage(writer, page, "not json"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddPathToPage(writer, page, nullptr), PDF_ERR_INVALID_ARGUMENT);
    // Valid JSON with members of the wrong type is accepted and those members are ignored; only
    // text that is no JSON, or null, is refused.
    EXPECT_EQ(AddPathToPage(writer, page, "{\"segments\": 5, \"lineWidth\": \"wide\"}"), PDF_OK);
    EndWritePdfPage(writer, page);
    // Fetching the stream ends the document, which is why the path added after it is refused.
    EXPECT_EQ(GetPdfStream(writer, nullptr, nullptr), PDF_OK);
    PdfPage* late = AddPdfPage(writer, 100, 100);
    EXPECT_EQ(AddPathToPage(writer, late, "{}"), PDF_ERR_INVALID_ARGUMENT); // no open document
    EndWritePdfPage(writer, late);
    ReleasePdf(writer);
}

// Readers reject line and curve operators before a current point; such a segment starts the path at its
// end point instead, and what could not be drawn is logged.
TEST(Paths, ASegmentWithoutACurrentPointStartsThePathAtItsEndPoint) {
    struct Case {
        const char* segments;
        // The whole content stream, compared exactly.
        const char* written;
        // A part of the log that must be present; other messages may stand beside it.
        const char* logged;
    };
    // The third and fourth cases draw the same path because it causes two messages: the lone curve
    // point is dropped, and so is the close it carried. In the second case the three curve points
    // cannot form a curve, so only the last of them, (50, 60), is used, as the start of the path.
    const Case cases[] = {
        {"[[100,10,0,false],[100,100,0,true]]", "q\r\n100 10 m\r\n100 100 l\r\nh\r\nS\r\nQ\r\n",
         "WritePathBody, line to without a current point, the path starts at (100, 10) instead"},
        {"[[10,20,1,false],[30,40,1,false],[50,60,1,false],[70,80,0,false]]",
         "q\r\n50 60 m\r\n70 80 l\r\nS\r\nQ\r\n",
         "WritePathBody, curve without a current point, the path starts at (50, 60) instead"},
        {"[[5,5,1,true],[100,10,0,false],[150,10,0,false]]", "q\r\n100 10 m\r\n150 10 l\r\nS\r\nQ\r\n",
         "WritePathBody, curve point (5, 5) dropped: a curve takes three in a row"},
        {"[[5,5,1,true],[100,10,0,false],[150,10,0,false]]", "q\r\n100 10 m\r\n150 10 l\r\nS\r\nQ\r\n",
         "WritePathBody, close dropped: the path has no current point yet"},
        {"[[5,5,9,false],[100,10,0,false],[150,10,0,false]]", "q\r\n100 10 m\r\n150 10 l\r\nS\r\nQ\r\n",
         "WritePathBody, segment of unknown kind 9 dropped"},
    };
    for (const Case& item : cases) {
        kpdftest::TempFolder folder;
        const std::string log = folder.Path("trace.txt");
        const std::string config =
            "{\"logOptions\": {\"useLog\": true, \"logFileLocation\": \"" + log + "\"}}";
        const std::string json = std::string("{\"segments\": ") + item.segments + "}";
        const DrawnPage page = DrawPaths({json}, config.c_str());
        ASSERT_EQ(page.result, PDF_OK) << json;
        ASSERT_EQ(page.contents.size(), 1u);
        EXPECT_EQ(page.contents[0], item.written) << json;
        // Read after DrawPaths has released the writer, when logging for this document is over.
        EXPECT_NE(kpdftest::ReadFile(log).find(item.logged), std::string::npos) << json;
        const std::string file = folder.Path("path.pdf");
        kpdftest::WriteFile(file, page.bytes);
        const auto poppler = kpdftest::Run("pdftoppm -r 10 " + kpdftest::Quote(file) + " " +
                                           kpdftest::Quote(folder.Path("page")));
        EXPECT_EQ(poppler.exitCode, 0);
        // Poppler must print nothing at all, so even a warning about the path fails the case.
        EXPECT_EQ(poppler.output, "") << json;
        const auto mupdf = kpdftest::Run("mutool draw -o " + kpdftest::Quote(folder.Path("page.png")) + " " +
                                         kpdftest::Quote(file));
        // From MuPDF only complaints about a missing current point count; its other output is
        // allowed.
        EXPECT_EQ(mupdf.output.find("current point"), std::string::npos) << mupdf.output;
    }
}
