/*
 * Checks the skeleton of a finished PDF: header, catalog, page tree, trailer, information
 * dictionary and the extra objects of archival output. The tests set up a MemoryDocument, write
 * empty pages, and look at the finished bytes directly or through QpdfObjects, following
 * references from the trailer or catalog. Information and output intents have to be set before
 * WritePages, since that helper also finishes the document. The last test examines the built-in
 * colour profile on its own with Little CMS.
 */
#include "MemoryDocument.h"
#include "QpdfObjects.h"

#include "content/PDFPage.h"
#include "engine/PdfTextString.h"
#include "engine/SrgbProfile.h"

#include "PdfCheck.h"

#include <gtest/gtest.h>
#include <lcms2.h>

using namespace kestrel;

namespace {

// Returns the complete file, so nothing can be added to the document afterwards.
std::string WritePages(int count, MemoryDocument& document) {
    for (int i = 0; i < count; ++i) {
        PDFPage page(PDFRectangle{0, 0, 200, 300});
        EXPECT_EQ(document.Document().WritePage(page), Status::Success);
    }
    return document.Finish();
}

// The number of pages under each node of one level, and the nodes of the next level.
std::vector<int> CountsOfKids(const QpdfObjects& objects, const Json::Value& node,
                              std::vector<Json::Value>& next) {
    std::vector<int> counts;
    // Kids that are pages themselves are passed over, so a node directly above the pages gives an
    // empty result. Inner nodes are appended to next as copies, ready for a call on the level
    // below.
    for (const Json::Value& kid : node["/Kids"]) {
        const Json::Value& child = objects.Object(kid.asString());
        if (child["/Type"].asString() == "/Pages") {
            counts.push_back(child["/Count"].asInt());
            next.push_back(child);
        }
    }
    return counts;
}

} // namespace

TEST(DocumentStructure, PlainDocumentHasHeaderCatalogAndTrailerWithTagAndNoId) {
    MemoryDocument document;
    const std::string bytes = WritePages(1, document);
    // The 17 bytes are the version line of 10 and a comment line of 7. Its four bytes above 0x7F
    // mark the file as binary for programs that transfer it.
    EXPECT_EQ(bytes.substr(0, 17), std::string("%PDF-1.5\r\n%\xBD\xBE\xBC\xBF\r\n", 17));
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");
    EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "");
    QpdfObjects objects(bytes);
    ASSERT_TRUE(objects.Valid());
    EXPECT_EQ(objects.Trailer()["/Tag"].asString(), "/Tavrix");
    // Neither entry appears unless something asks for it, as the information and archival tests
    // below do.
    EXPECT_FALSE(objects.Trailer().isMember("/ID"));
    EXPECT_FALSE(objects.Trailer().isMember("/Info"));
    EXPECT_EQ(objects.Root()["/Type"].asString(), "/Catalog");
}

TEST(DocumentStructure, HeaderVersionsFollowTheVersionValue) {
    // Versions are given in tenths, and 0 falls back to 1.4.
    const std::pair<int, const char*> versions[] = {{10, "%PDF-1.0"}, {13, "%PDF-1.3"}, {14, "%PDF-1.4"},
                                                    {0, "%PDF-1.4"},  {16, "%PDF-1.6"}, {17, "%PDF-1.7"}};
    for (const auto& [version, header] : versions) {
        MemoryDocument document(version);
        EXPECT_EQ(document.BytesSoFar().substr(0, 8), header);
    }
    // An unknown version leaves out the version line, but the binary comment is still written.
    MemoryDocument unknown(42);
    EXPECT_EQ(unknown.BytesSoFar(), std::string("%\xBD\xBE\xBC\xBF\r\n"));
}

TEST(DocumentStructure, DocumentWithoutPagesHasAnEmptyPageTree) {
    MemoryDocument document;
    const std::string bytes = document.Finish();
    EXPECT_EQ(kpdftest::CheckPdfStructureBytes(bytes), "");
    QpdfObjects objects(bytes);
    ASSERT_TRUE(objects.Valid());
    EXPECT_EQ(objects.Root()["/Type"].asString(), "/Catalog");
    // The catalog must point to a page tree even when it is empty.
    const Json::Value& pages = objects.Object(objects.Root()["/Pages"].asString());
    EXPECT_EQ(pages["/Count"].asInt(), 0);
    EXPECT_EQ(pages["/Kids"].size(), 0u);
}

TEST(DocumentStructure, PageTreeOf25PagesHasThreeLeavesUnderOneRoot) {
    MemoryDocument document;
    const std::string bytes = WritePages(25, document);
    EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "");
    QpdfObjects objects(bytes);
    const Json::Value& root = objects.Object(objects.Root()["/Pages"].asString());
    EXPECT_EQ(root["/Count"].asInt(), 25);
    std::vector<Json::Value> leaves;
    // A node takes up to ten kids, so 25 pages fill two leaves and leave five for a third.
    EXPECT_EQ(CountsOfKids(objects, root, leaves), (std::vector<int>{10, 10, 5}));
}

TEST(DocumentStructure, PageTreeOf101PagesGrowsASecondInnerLevel) {
    MemoryDocument document;
    // One page more than two levels can hold, as ten leaves of ten pages make 100.
    const std::string bytes = WritePages(101, document);
    EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "");
    QpdfObjects objects(bytes);
    const Json::Value& root = objects.Object(objects.Root()["/Pages"].asString());
    EXPECT_EQ(root["/Count"].asInt(), 101);
    std::vector<Json::Value> inner;
    // The eleventh leaf cannot go under the first inner node, so a second one is made for the
    // single remaining page.
    EXPECT_EQ(CountsOfKids(objects, root, inner), (std::vector<int>{100, 1}));
    std::vector<Json::Value> leaves;
    // The round brackets matter: this is ten elements of value 10, while braces would make a list
    // of two.
    EXPECT_EQ(CountsOfKids(objects, inner[0], leaves), std::vector<int>(10, 10));
}

TEST(DocumentStructure, InformationDictionaryHoldsTextsAndDates) {
    MemoryDocument document;
    DocumentInformation& info = document.Document().Information();
    // The Greek letter cannot be written in ASCII, and the parentheses test the escaping as well.
    info.title = PdfTextStringFromUTF8("Scan \xCE\xA9 (draft)");
    info.author = PdfTextStringFromUTF8("Ann");
    info.creationDate = DocumentDate::FromPdfString("D:20240102030405+08'00'");
    const std::string bytes = WritePages(1, document);
    // Octal 376 and 377 are the bytes FE FF, the mark that opens a UTF-16 text string in
    // big-endian order.
    EXPECT_NE(bytes.find("/Title (\\376\\377"), std::string::npos);
    EXPECT_NE(bytes.find("/CreationDate (D:20240102030405+08'00')"), std::string::npos);
    QpdfObjects objects(bytes);
    const Json::Value& infoObject = objects.Object(objects.Trailer()["/Info"].asString());
    // qpdf's JSON puts "u:" before text strings, which it has converted to UTF-8.
    EXPECT_EQ(infoObject["/Title"].asString(), "u:Scan \xCE\xA9 (draft)");
    EXPECT_EQ(infoObject["/Author"].asString(), "u:Ann");
}

TEST(DocumentStructure, ArchivalOutputHasOutputIntentXmpAndEqualIds) {
    MemoryDocument document;
    DocumentContext& context = document.Document();
    ASSERT_EQ(
        context.AddOutputIntent(2, "", "Custom", "http://www.color.org", "sRGB IEC61966-2.1", SrgbProfile()),
        0);
    // Holds the characters that XML treats specially and one outside ASCII, for the check of the
    // metadata packet further down.
    context.Information().title = PdfTextStringFromUTF8("A & B <C> \xC3\xA9");
    context.Information().modDate = DocumentDate::FromPdfString("D:20241231235959Z");
    const std::string bytes = WritePages(2, document);
    EXPECT_EQ(kpdftest::CheckPdfBytes(bytes), "");
    QpdfObjects objects(bytes);
    const Json::Value& catalog = objects.Root();
    const Json::Value& intents = objects.Object(catalog["/OutputIntents"].asString());
    ASSERT_TRUE(intents.isArray());
    ASSERT_EQ(intents.size(), 1u);
    const Json::Value& intent = objects.Object(intents[0].asString());
    EXPECT_EQ(intent["/S"].asString(), "/GTS_PDFA1");
    EXPECT_EQ(intent["/OutputConditionIdentifier"].asString(), "u:Custom");
    EXPECT_EQ(intent["/Info"].asString(), "u:sRGB IEC61966-2.1");
    // Three colour components, matching an RGB profile.
    EXPECT_EQ(objects.Object(intent["/DestOutputProfile"].asString())["/N"].asInt(), 3);
    const Json::Value& metadata = objects.Object(catalog["/Metadata"].asString());
    EXPECT_EQ(metadata["/Subtype"].asString(), "/XML");
    EXPECT_FALSE(metadata.isMember("/Filter"));
    // The packet is stored as it is, so it can be read straight from the file.
    EXPECT_NE(bytes.find("<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>"),
              std::string::npos);
    // The ampersand and the opening bracket are escaped; the closing bracket may stand as it is in
    // XML text.
    EXPECT_NE(bytes.find("<rdf:li xml:lang=\"x-default\">A &amp; B &lt;C> \xC3\xA9</rdf:li>"),
              std::string::npos);
    // The PDF date with its final Z is rewritten in the ISO 8601 form that XMP uses.
    EXPECT_NE(bytes.find("<xmp:ModifyDate>2024-12-31T23:59:59Z</xmp:ModifyDate>"), std::string::npos);
    EXPECT_NE(bytes.find("<pdf:Producer>Tavrix</pdf:Producer>"), std::string::npos);
    const Json::Value& id = objects.Trailer()["/ID"];
    ASSERT_EQ(id.size(), 2u);
    // The two identifiers differ only once a file has been updated, so a newly written one has
    // them equal.
    EXPECT_EQ(id[0].asString(), id[1].asString());
    EXPECT_EQ(id[0].asString().size(), 2u + 32u); // "b:" and 16 bytes in hex
}

TEST(DocumentStructure, OutputIntentNeedsAnIdentifierAndAProfile) {
    MemoryDocument document;
    // An empty condition identifier is refused even though the profile is good.
    EXPECT_EQ(document.Document().AddOutputIntent(1, "", "", "", "", SrgbProfile()), 4);
    // A hundred bytes are too few for the 128-byte header of an ICC profile.
    EXPECT_EQ(document.Document().AddOutputIntent(1, "", "Custom", "", "", std::string(100, 'x')), 4);
    // Refused calls leave the document's output type as it was.
    EXPECT_EQ(document.Document().OutputType(), 0);
}

TEST(SrgbProfile, IsAVersionTwoRgbProfileThatLittleCmsLoads) {
    const std::string profile = SrgbProfile();
    // An ICC header has 128 bytes, so this must hold before the fixed offsets below are read.
    ASSERT_GE(profile.size(), 128u);
    // Offset 16 holds the colour space, padded with a space to four characters, offset 36 the
    // profile file signature, and byte 8 the major version.
    EXPECT_EQ(profile.substr(16, 4), "RGB ");
    EXPECT_EQ(profile.substr(36, 4), "acsp");
    EXPECT_EQ(profile[8], 2);
    cmsHPROFILE handle = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(cmsGetColorSpace(handle), cmsSigRgbData);
    char description[128] = {};
    cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", description, sizeof description);
    EXPECT_STREQ(description, "sRGB IEC61966-2.1");
    // The handle belongs to the test. The assertion above returns early just when there is no
    // handle to close.
    cmsCloseProfile(handle);
}
