// Annotations read back as the JSON the writer accepts.
#include "MiniPdf.h"
#include "TestSupport.h"
#include "kestrelpdfr.h"

namespace readertest {
namespace {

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
    const double rectangle[] = {100, 200, 300, 400};
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(square["rectangle"][i].asDouble(), rectangle[i]);
    }
    EXPECT_EQ(square["color"][0], 255);
    EXPECT_EQ(square["color"][1], 0);
    EXPECT_EQ(square["interiorColor"][2], 255);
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
    EXPECT_EQ(square["popup"], 1);

    EXPECT_EQ(annots[1]["type"], "Popup");
    EXPECT_EQ(annots[1]["open"], true);

    const Json::Value& reply = annots[2];
    EXPECT_EQ(reply["type"], "Text");
    EXPECT_EQ(reply["inReplyTo"], 0);
    EXPECT_EQ(reply["iconName"], "Comment");
    EXPECT_EQ(reply["contents"], "\xC3\xA9");
    EXPECT_EQ(reply["flags"].size(), 2u);

    const Json::Value& highlight = annots[3];
    EXPECT_EQ(highlight["quadPoints"].size(), 8u);
    EXPECT_EQ(highlight["color"][0], 128);
    EXPECT_EQ(highlight["color"][2], 128);
}

TEST(AnnotationTest, ReadsFromAPathAndOnePage) {
    std::string path = ScratchPath("annotated.pdf");
    WriteFileBytes(path, AnnotatedPdf());
    EXPECT_EQ(ReadAnnotations(path.c_str(), 0, 0)["annot"].size(), 4u);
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
    ASSERT_TRUE(annots["annot"].isArray());
    for (const Json::Value& annot : annots["annot"]) {
        EXPECT_TRUE(annot["type"].isString());
        EXPECT_GE(annot["page"].asInt(), 0);
        EXPECT_LT(annot["page"].asInt(), 15);
    }
}

} // namespace
} // namespace readertest
