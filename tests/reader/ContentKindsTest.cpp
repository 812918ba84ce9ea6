// Content kind flags on real files and on hand-made pages that isolate one kind each.
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

namespace readertest {
namespace {

int Kinds(const std::vector<unsigned char>& pdf, const char* password = nullptr) {
    // The start value has all bits set, so it equals none of the expected combinations if the call
    // fails without writing. The check below is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    int flags = -1;
    EXPECT_EQ(GetPdfContentType(pdf.data(), static_cast<int>(pdf.size()), &flags, password), 0);
    return flags;
}

// An image fills the unit square, so the matrix stretches it to 612 by 792 points, a whole letter
// page. The q and Q keep that scale away from text appended later.
const char kFullPageImage[] = "q 612 0 0 792 0 0 cm /Im1 Do Q";
// The numbers depend on the order of the extra objects in ImagePage: the image becomes object 5,
// the font 6, and whatever a test appends becomes 7.
const char kImageResources[] = "/XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >>";
const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

OnePage ImagePage(const std::string& contents) {
    return {contents, kImageResources, "", "", {TinyGreyImage(), kHelvetica}};
}

TEST(ContentKindsTest, HandMadePagesShowOneKindEach) {
    // A scan is one image that fills the page with no visible text. Hidden text (render mode 3)
    // keeps the flag, while a visible stamp, a second full-size image or a 100-point image loses
    // it. Every page lists the image and the font in its resources, so the rows without them also
    // show that only painting counts.
    const struct {
        const char* what;
        std::string contents;
        int expected;
    } cases[] = {
        {"scan", kFullPageImage, KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN},
        {"scan with OCR layer",
         std::string(kFullPageImage) + " BT 3 Tr /F1 12 Tf 72 72 Td (Hidden words) Tj ET",
         KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN | KPDFR_KIND_TEXT | KPDFR_KIND_INVISIBLE_TEXT},
        {"scan with visible text", std::string(kFullPageImage) + " BT /F1 12 Tf 72 72 Td (Stamp) Tj ET",
         KPDFR_KIND_IMAGES | KPDFR_KIND_TEXT},
        {"small image", "q 100 0 0 100 50 50 cm /Im1 Do Q", KPDFR_KIND_IMAGES},
        {"two page-sized images", std::string(kFullPageImage) + " " + kFullPageImage, KPDFR_KIND_IMAGES},
        {"text only", "BT /F1 12 Tf 72 720 Td (Words) Tj ET", KPDFR_KIND_TEXT},
        {"paths only", "0 0 1 rg 10 10 200 200 re f", 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Kinds(OnePagePdf(ImagePage(test.contents))), test.expected) << test.what;
    }
}

// A stream object of the given dictionary entries and data.
std::string Stream(const std::string& entries, const std::string& data) {
    // The length covers the data only, not the line break before endstream.
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// The kinds as the contents paint them, wherever they paint: through forms (with their own matrix,
// also one that contains itself), inline images, rotated pages, the quote operators, a render mode
// that a restored state takes back, and keywords that only stand in strings.
TEST(ContentKindsTest, KindsFollowTheGraphicsState) {
    // The page paints this form without scaling, so the image fills the page only if the form's
    // own /Matrix is applied.
    const std::string form = Stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [612 0 0 792 0 0] "
                                    "/Resources << /XObject << /Im1 5 0 R >> >>",
                                    "/Im1 Do");
    const std::string textForm = Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                        "/Resources << /Font << /F1 6 0 R >> >>",
                                        "BT 3 Tr /F1 12 Tf 72 72 Td (hidden) Tj ET");
    // The form is object 7 itself, so following it blindly would never end.
    const std::string loop = Stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                    "/Resources << /XObject << /Fm1 7 0 R >> >>",
                                    "/Fm1 Do");
    // The length 4 is given explicitly because the pixels start with a zero byte, at which a plain
    // literal would end. Two by two pixels of 8-bit grey make exactly four bytes.
    const std::string inlineScan =
        "q 612 0 0 792 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID " + std::string("\x00\xff\xff\x00", 4) + " EI Q";
    // Some rows depend on one rule each. In the small form the scales multiply: 0.1 times 612 by
    // 792 gives 61.2 by 79.2 points, no scan. The render mode belongs to the graphics state, so Q
    // brings back visible text. Empty strings paint nothing and set neither text flag, even in
    // mode 3.
    const struct {
        const char* what;
        std::string contents;
        std::string extra; // object 7
        std::string pageEntries;
        int expected;
    } cases[] = {
        {"scan through a form", "/Fm1 Do", form, "", KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN},
        {"OCR layer in a form", std::string(kFullPageImage) + " /Fm1 Do", textForm, "",
         KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN | KPDFR_KIND_TEXT | KPDFR_KIND_INVISIBLE_TEXT},
        {"form that contains itself", "/Fm1 Do", loop, "", 0},
        {"inline scan", inlineScan, "", "", KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN},
        {"scan of a turned page", kFullPageImage, "", "/Rotate 90", KPDFR_KIND_IMAGES | KPDFR_KIND_SCAN},
        {"small image in a form", "q 0.1 0 0 0.1 0 0 cm /Fm1 Do Q", form, "", KPDFR_KIND_IMAGES},
        {"quoted text", "BT /F1 12 Tf 14 TL 72 720 Td (Words) ' ET", "", "", KPDFR_KIND_TEXT},
        {"render mode restored", "q BT 3 Tr ET Q BT /F1 12 Tf 72 720 Td (Words) Tj ET", "", "",
         KPDFR_KIND_TEXT},
        {"keywords in strings", "BT /F1 12 Tf 72 720 Td (Do BI Tr ' Tj) Tj ET", "", "", KPDFR_KIND_TEXT},
        {"empty text", "BT /F1 12 Tf 72 720 Td () Tj 3 Tr [()] TJ ET", "", "", 0},
    };
    for (const auto& test : cases) {
        OnePage page = ImagePage(test.contents);
        // Replaces the resources from ImagePage, so the image and the font have to be listed again
        // beside the form.
        page.resources = "/XObject << /Im1 5 0 R /Fm1 7 0 R >> /Font << /F1 6 0 R >>";
        page.pageEntries = test.pageEntries;
        // The resources always refer to object 7, so rows without a form get an empty dictionary
        // there.
        page.extraObjects.push_back(test.extra.empty() ? "<< >>" : test.extra);
        EXPECT_EQ(Kinds(OnePagePdf(page)), test.expected) << test.what;
    }
}

TEST(ContentKindsTest, DocumentLevelKinds) {
    OnePage annotated = ImagePage("BT /F1 12 Tf 72 720 Td (Words) Tj ET");
    annotated.pageEntries = "/Annots [7 0 R]";
    annotated.extraObjects.push_back("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] >>");
    EXPECT_EQ(Kinds(OnePagePdf(annotated)), KPDFR_KIND_TEXT | KPDFR_KIND_ANNOTATIONS);

    // The field stands only in /AcroForm and not in the page's /Annots, so the annotation flag
    // must stay off.
    OnePage form = ImagePage("");
    form.catalogEntries = "/AcroForm << /Fields [7 0 R] >>";
    form.extraObjects.push_back("<< /FT /Tx /T (name) /Rect [10 10 100 30] >>");
    EXPECT_EQ(Kinds(OnePagePdf(form)), KPDFR_KIND_FORM_FIELDS);

    // The flag comes from the part and conformance entries that the metadata declares, here part
    // 2, level B.
    std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
                      "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"2\" "
                      "pdfaid:conformance=\"B\"/></rdf:RDF></x:xmpmeta>";
    OnePage archival = ImagePage("");
    archival.catalogEntries = "/Metadata 7 0 R";
    archival.extraObjects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
                                    " >>\nstream\n" + xmp + "\nendstream");
    EXPECT_EQ(Kinds(OnePagePdf(archival)), KPDFR_KIND_PDFA);
}

TEST(ContentKindsTest, RealFiles) {
    READER_FIXTURE_OR_SKIP(text, FixtureId::Version14);
    READER_FIXTURE_OR_SKIP(locked, FixtureId::Encrypted);
    // Single bits are tested instead of the whole value, since a real file may well have further
    // kinds such as images or annotations.
    int plain = Kinds(text->bytes);
    EXPECT_TRUE(plain & KPDFR_KIND_TEXT);
    EXPECT_FALSE(plain & (KPDFR_KIND_SCAN | KPDFR_KIND_ENCRYPTED | KPDFR_KIND_INVISIBLE_TEXT));
    int encrypted = Kinds(locked->bytes, locked->password.c_str());
    EXPECT_TRUE(encrypted & KPDFR_KIND_ENCRYPTED);
    // Finding text shows that the page contents were read in decrypted form, not just that the
    // encryption was noticed.
    EXPECT_TRUE(encrypted & KPDFR_KIND_TEXT);
}

} // namespace
} // namespace readertest
