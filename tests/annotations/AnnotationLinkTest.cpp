/*
 * Checks the links between annotations, /IRT for replies and /Popup for popups, which the JSON
 * gives as indices into its own array. The writer may put annotations in another order than the
 * elements, so the tests find them by their contents instead of by position. The last tests cover
 * a very long chain of replies and calls with bad handles or after the document is finished.
 */
#include "AnnotationHarness.h"

#include "../api/WriterHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The subtype name of each annotation of the page, keyed by its reference.
std::map<std::string, std::string> ContentsByReference(const AnnotatedPage& page) {
    // The values are /Contents strings and keep the "u:" prefix of the parsed form.
    std::map<std::string, std::string> contents;
    for (const std::string& reference : page.Annots())
        contents[reference] = page.objects->Object(reference)["/Contents"].asString();
    return contents;
}

// The reference of the annotation whose Contents is "u:" + text.
std::string ReferenceOf(const AnnotatedPage& page, const std::string& text) {
    // Texts must be unique within a test, since the first match in the map's order wins. No match
    // gives an empty string.
    for (const auto& [reference, contents] : ContentsByReference(page))
        if (contents == "u:" + text)
            return reference;
    return {};
}

} // namespace

TEST(AnnotationLinks, RepliesAndPopupsPointAtElementsBeforeOrAfterThem) {
    const AnnotatedPage page = WriteAnnotatedPage(R"({"annot": [
        {"type": "Text", "contents": "reply", "inReplyTo": 1, "popup": 2},
        {"type": "Text", "contents": "note"},
        {"type": "Popup", "contents": "popup"},
        {"type": "Text", "contents": "second reply", "inReplyTo": 1}]})");
    // Without this, a missing annotation would show up as an empty reference further down.
    ASSERT_EQ(page.Annots().size(), 4u);
    const std::string reply = ReferenceOf(page, "reply"), note = ReferenceOf(page, "note");
    const std::string popup = ReferenceOf(page, "popup"), second = ReferenceOf(page, "second reply");
    EXPECT_EQ(page.objects->Object(reply)["/IRT"].asString(), note);
    EXPECT_EQ(page.objects->Object(reply)["/Popup"].asString(), popup);
    EXPECT_EQ(page.objects->Object(second)["/IRT"].asString(), note);
    // The one replied to is written before its replies.
    EXPECT_LT(ObjectNumber(note), ObjectNumber(reply));
    EXPECT_FALSE(page.objects->Object(popup).isMember("/Parent"));
    EXPECT_FALSE(page.objects->Object(note).isMember("/P"));
}

TEST(AnnotationLinks, LoopsAndBadIndicesEndAndEveryAnnotationIsStillWritten) {
    // Indices count the JSON elements, skipped ones included. Element 7 has an unknown type and is
    // not written, so "to nothing" points at a valid index without a target, and eight elements
    // give seven annotations.
    const AnnotatedPage page = WriteAnnotatedPage(R"({"annot": [
        {"type": "Text", "contents": "self", "inReplyTo": 0, "popup": 0},
        {"type": "Text", "contents": "a", "inReplyTo": 2},
        {"type": "Text", "contents": "b", "inReplyTo": 3},
        {"type": "Text", "contents": "c", "inReplyTo": 1},
        {"type": "Text", "contents": "out", "inReplyTo": 99, "popup": -1},
        {"type": "Text", "contents": "bad", "inReplyTo": "1", "popup": 1.5},
        {"type": "Text", "contents": "to nothing", "inReplyTo": 7},
        {"type": "Nothing"}]})");
    EXPECT_EQ(page.result, 0);
    ASSERT_EQ(page.Annots().size(), 7u);
    EXPECT_FALSE(page.objects->Object(ReferenceOf(page, "self")).isMember("/IRT"));
    EXPECT_FALSE(page.objects->Object(ReferenceOf(page, "self")).isMember("/Popup"));
    // a -> b -> c -> a: the link that would close the loop is dropped, the others stay.
    EXPECT_EQ(page.objects->Object(ReferenceOf(page, "a"))["/IRT"].asString(), ReferenceOf(page, "b"));
    // Elements 1, 2 and 3 form the loop. Starting from a, the links to b and c are kept, and c's
    // link back to a is the one that goes.
    EXPECT_EQ(page.objects->Object(ReferenceOf(page, "b"))["/IRT"].asString(), ReferenceOf(page, "c"));
    EXPECT_FALSE(page.objects->Object(ReferenceOf(page, "c")).isMember("/IRT"));
    for (const char* text : {"out", "bad", "to nothing"})
        EXPECT_FALSE(page.objects->Object(ReferenceOf(page, text)).isMember("/IRT")) << text;
}

TEST(AnnotationLinks, ALongChainOfRepliesNeedsNoDeepRecursion) {
    // More than a call stack holds in frames, fewer than readers accept on one page.
    const int count = 5000;
    // Element i replies to element i + 1, so with targets written first, element 0 has to wait for
    // the 4999 after it. The last one points at index 5000, which does not exist.
    std::string elements;
    for (int i = 0; i < count; ++i)
        elements +=
            std::string(i ? "," : "") + "{\"type\":\"Link\",\"inReplyTo\":" + std::to_string(i + 1) + "}";
    const AnnotatedPage page = WriteAnnotatedPage("{\"annot\": [" + elements + "]}");
    EXPECT_EQ(page.result, 0);
    EXPECT_EQ(page.Annots().size(), static_cast<size_t>(count));
}

TEST(AnnotationLinks, HandlesAndOpenDocumentAreChecked) {
    EXPECT_EQ(AddAnnotationToPage(nullptr, nullptr, "{}"), PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddAnnotationForNextPage(nullptr), PDF_ERR_INVALID_ARGUMENT);
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", RecordHostMessage, &code);
    // The writer is valid here, so the missing page alone causes the error.
    EXPECT_EQ(AddAnnotationToPage(writer, nullptr, R"({"annot": [{"type": "Text"}]})"),
              PDF_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(AddAnnotationForNextPage(writer), PDF_OK);
    PdfPage* page = AddPdfPage(writer, 100, 100);
    EndWritePdfPage(writer, page);
    // Finishing ends the time in which annotations can be added: the same JSON is refused below
    // even with a page handle obtained afterwards.
    FinishInMemory(writer);
    PdfPage* late = AddPdfPage(writer, 100, 100);
    EXPECT_EQ(AddAnnotationToPage(writer, late, R"({"annot": [{"type": "Text"}]})"),
              PDF_ERR_INVALID_ARGUMENT);
    EndWritePdfPage(writer, late);
    ReleasePdf(writer);
}
