// Level A stands for the logical structure: a tagged document writes it and claims A; a document with
// content painted outside tagged content and artifacts claims B and says why.
#include "HostMessages.h"
#include "MemoryDocument.h"

#include "base/HostLog.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "engine/DocumentContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrel;
using kpdftest::HostMessages;
using kpdftest::RecordHostMessage;

namespace {

// One level A page with a stroked line, drawn through draw; the finished bytes.
template <typename Draw> std::string LevelAPage(Draw draw) {
    MemoryDocument memory(15, false);
    DocumentContext& document = memory.Document();
    // Type 3 asks for PDF/A-2 level A. It is set before the page content starts, so that the
    // drawing already runs under that claim.
    document.SetOutputType(3);
    PDFPage page(PDFRectangle{0, 0, 100, 100});
    PageContentContext* content = StartPageContentContext(document, page);
    draw(document, page, *content);
    // The content must be ended before the page is written, and the page written before Finish
    // gives the bytes.
    EXPECT_EQ(EndPageContentContext(content), Status::Success);
    EXPECT_EQ(document.WritePage(page), Status::Success);
    return memory.Finish();
}

// Paints straight into the content without marking it. Whether the line counts as tagged depends
// only on the caller: inside DrawTagged it does, on its own it does not.
void Line(AbstractContentContext& content) {
    content.m(0, 0);
    content.l(50, 50);
    content.S();
}

TEST(LevelA, TaggedContentGivesTheStructureAndTheClaim) {
    HostLog::Install(RecordHostMessage);
    // The messages gather in one list shared by the tests, so it is emptied first to keep the
    // check below to this document.
    HostMessages().clear();
    const std::string pdf = LevelAPage([](DocumentContext& document, PDFPage& page,
                                          AbstractContentContext& content) {
        DrawTagged(document, page, content, {ContentTag::Role::Figure, "A diagonal"}, [&] { Line(content); });
        // The line drawn with an empty tag must not count as stray content either, or the claim
        // would fall to B and a message would be logged.
        DrawTagged(document, page, content, {}, [&] { Line(content); });
    });
    EXPECT_NE(pdf.find("<pdfaid:conformance>A</pdfaid:conformance>"), std::string::npos);
    EXPECT_NE(pdf.find("/StructTreeRoot"), std::string::npos);
    EXPECT_NE(pdf.find("/Alt (A diagonal)"), std::string::npos);
    // The figure is the first marked content of the page, so its identifier is 0; /StructParents 0
    // likewise belongs to the only page.
    EXPECT_NE(pdf.find("/Figure <</MCID 0>>BDC"), std::string::npos);
    EXPECT_NE(pdf.find("/StructParents 0"), std::string::npos);
    EXPECT_TRUE(HostMessages().empty());
}

// A single line outside marked content is enough to lower the claim of the whole document,
// although the other line is tagged properly.
TEST(LevelA, UntaggedContentMakesTheClaimLevelBWithALogLine) {
    HostLog::Install(RecordHostMessage);
    HostMessages().clear();
    const std::string pdf =
        LevelAPage([](DocumentContext& document, PDFPage& page, AbstractContentContext& content) {
            DrawTagged(document, page, content, {ContentTag::Role::Paragraph, {}}, [&] { Line(content); });
            Line(content); // outside any marked content
        });
    // Only the level falls; the part stays 2. The structure tree and /MarkInfo must be gone as
    // well, so that the file does not present itself as tagged.
    EXPECT_NE(pdf.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
    EXPECT_NE(pdf.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    EXPECT_EQ(pdf.find("/StructTreeRoot"), std::string::npos);
    EXPECT_EQ(pdf.find("/MarkInfo"), std::string::npos);
    // std::count compares whole messages, including the newline at the end, and wants exactly one.
    // Other messages would not disturb the result.
    EXPECT_EQ(
        std::count(HostMessages().begin(), HostMessages().end(),
                   "Archival output claims PDF/A-2 level B, not A: a page has content outside tagged content "
                   "and artifacts\n"),
        1);
}

} // namespace
