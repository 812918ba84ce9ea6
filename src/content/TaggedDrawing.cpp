/*
 * Wraps drawing in marked content and ties it to the document's structure tree. The body runs
 * exactly once on every path; only what is written around it and recorded in the structure depends
 * on the tag.
 */
#include "content/TaggedDrawing.h"

#include "content/AbstractContentContext.h"
#include "engine/DocumentContext.h"
#include "engine/PdfTextString.h"

namespace kestrel {

namespace {

// Tries the given text, then the document's title, then the word "Image", so the result is never
// empty.
std::string AlternativeText(DocumentContext& document, const std::string& alt) {
    if (!alt.empty())
        return alt;
    const std::string title = PdfTextStringToUTF8(document.Information().title);
    return title.empty() ? "Image" : title;
}

} // namespace

std::optional<LogicalStructure::ElementId> DrawTagged(DocumentContext& document, const PageDictionary& page,
                                                      AbstractContentContext& content, const ContentTag& tag,
                                                      const std::function<void()>& body) {
    LogicalStructure* structure = document.Structure();
    if (!structure) {
        body();
        return std::nullopt;
    }
    if (tag.role == ContentTag::Role::Artifact) {
        content.WriteRaw("/Artifact ");
        content.BMC();
        body();
        content.EMC();
        return std::nullopt;
    }
    LogicalStructure::ElementId element = 0;
    if (tag.role == ContentTag::Role::Paragraph)
        element = structure->AddElement(page, "P");
    else if (tag.role == ContentTag::Role::Figure)
        element = structure->AddElement(page, "Figure", AlternativeText(document, tag.alt));
    else
        element = structure->PageFigure(page, AlternativeText(document, tag.alt));
    // The number links the sequence in the stream to its element, so it is obtained before the
    // opening operator is written.
    const int mcid = structure->AddMarkedContent(element);
    // Operands come before their operator: a paragraph numbered 3 gives "/P <</MCID 3>>", then
    // BDC.
    content.WriteRaw(std::string("/") + (tag.role == ContentTag::Role::Paragraph ? "P" : "Figure") +
                     " <</MCID " + std::to_string(mcid) + ">>");
    content.BDC();
    body();
    content.EMC();
    return element;
}

} // namespace kestrel
