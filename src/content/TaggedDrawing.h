#pragma once

#include "engine/LogicalStructure.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrel {

class AbstractContentContext;
class DocumentContext;
class PageDictionary;

// How a drawing takes part in the logical structure of a tagged document: as an artifact (decoration,
// background), as a paragraph of text, as a figure of its own or as part of the figure that stands for a
// whole image page. Figures carry an alternative text; the document's title serves when there is none.
struct ContentTag {
    enum class Role { Artifact, Paragraph, Figure, PageFigure };
    Role role = Role::Artifact;
    std::string alt;
};

// Writes what body draws inside the marked-content sequence of its tag, and adds its element to the
// document's structure; in a document without structure only body runs. The element, when one was made.
std::optional<LogicalStructure::ElementId> DrawTagged(DocumentContext& document, const PageDictionary& page,
                                                      AbstractContentContext& content, const ContentTag& tag,
                                                      const std::function<void()>& body);

} // namespace kestrel
