#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class ObjectsContext;
class PageDictionary;

// The logical structure of a tagged document (archival level A): a Document element holding, in drawing
// order, one element per tagged drawing (a P per text, a Figure per image) and one per annotation, the
// marked content of every page tied to its element, and the parent tree that leads back from content and
// annotations to their elements. Pages are known by their record until they are written.
class LogicalStructure {
public:
    using ElementId = size_t;

    // A new element of the standard type on the page, with its alternative text (Figure) or the text
    // it stands for (ActualText), either empty for none.
    ElementId AddElement(const PageDictionary& page, const std::string& type, const std::string& alt = {},
                         const std::string& actualText = {});
    // The one Figure that stands for a whole image page; made at the first call for the page.
    ElementId PageFigure(const PageDictionary& page, const std::string& alt);
    void SetActualText(ElementId element, const std::string& actualText);
    // The next marked-content identifier of the element's page, as content of the element.
    int AddMarkedContent(ElementId element);
    // An annotation as an element of its own; the key its /StructParent names.
    int AddAnnotation(const PageDictionary& page, ObjectId annotation, bool link);

    // Called when the page is written as the object: the key its /StructParents names, when the page
    // holds tagged content.
    std::optional<int> PageWritten(const PageDictionary& page, ObjectId pageId);
    // The structure tree root and everything below it; rootId is its number. part selects the standard
    // structure types of PDF 1.4 (1) or ISO 32000-1 (2).
    Status Write(ObjectsContext& objects, int part, ObjectId& rootId) const;

private:
    struct Element {
        std::string type;
        std::string alt, actualText;
        const PageDictionary* page = nullptr; // until the page is written
        ObjectId pageId = 0;
        std::vector<int> mcids;
        ObjectId annotation = 0;
        int parentKey = -1; // an annotation's
    };
    struct PageEntry {
        ObjectId pageId = 0;
        int parentKey = -1;
        std::vector<ElementId> elementOfMcid;
    };

    std::vector<Element> elements_;
    std::map<const PageDictionary*, PageEntry> openPages_;
    std::map<const PageDictionary*, ElementId> pageFigures_;
    std::vector<PageEntry> writtenPages_;
    int nextParentKey_ = 0;
};

} // namespace kestrel
