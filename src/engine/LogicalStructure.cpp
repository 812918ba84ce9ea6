/*
 * Collects the tagged elements of a document while its pages are drawn and writes them at the end
 * as a PDF structure tree. Elements first belong to a page by its address; PageWritten replaces
 * that address with the object number once the page is in the file. Pages with marked content and
 * annotations draw their parent tree keys from one shared counter. Write then puts out the root,
 * one Document element with the others directly below it, and the parent tree that leads from the
 * keys back to the elements.
 */
#include "engine/LogicalStructure.h"

#include "engine/ObjectsContext.h"
#include "engine/PdfTextString.h"

namespace kestrel {

// The returned id is the index in elements_, so elements must not be removed or reordered. The
// page is known by its address alone, so the same object must later be passed to PageWritten.
LogicalStructure::ElementId LogicalStructure::AddElement(const PageDictionary& page, const std::string& type,
                                                         const std::string& alt,
                                                         const std::string& actualText) {
    Element element;
    element.type = type;
    element.alt = alt;
    element.actualText = actualText;
    element.page = &page;
    elements_.push_back(std::move(element));
    openPages_[&page];
    return elements_.size() - 1;
}

// Each page has at most one such figure until it is written. Later calls return the existing one
// and ignore their alt text.
LogicalStructure::ElementId LogicalStructure::PageFigure(const PageDictionary& page, const std::string& alt) {
    const auto found = pageFigures_.find(&page);
    if (found != pageFigures_.end())
        return found->second;
    const ElementId figure = AddElement(page, "Figure", alt);
    pageFigures_.emplace(&page, figure);
    return figure;
}

// An unknown id is ignored here, whereas AddMarkedContent throws for it through at().
void LogicalStructure::SetActualText(ElementId element, const std::string& actualText) {
    if (element < elements_.size())
        elements_[element].actualText = actualText;
}

// Numbers start at 0 on each page, and the number is also the index in elementOfMcid: the third
// piece of content on a page gets 2, whichever element it belongs to. Call it before PageWritten
// handles the element's page, because that clears the page pointer used here.
int LogicalStructure::AddMarkedContent(ElementId element) {
    Element& target = elements_.at(element);
    PageEntry& page = openPages_[target.page];
    const int mcid = static_cast<int>(page.elementOfMcid.size());
    page.elementOfMcid.push_back(element);
    target.mcids.push_back(mcid);
    return mcid;
}

int LogicalStructure::AddAnnotation(const PageDictionary& page, ObjectId annotation, bool link) {
    const ElementId element = AddElement(page, link ? "Link" : "Annot");
    elements_[element].annotation = annotation;
    // An annotation gets a parent key of its own at once, while a page gets one only when it is
    // written. The shared counter keeps the two kinds from colliding.
    elements_[element].parentKey = nextParentKey_++;
    return elements_[element].parentKey;
}

// Returns the page's key in the parent tree, or nothing when the page has no marked content, even
// if it has annotations.
std::optional<int> LogicalStructure::PageWritten(const PageDictionary& page, ObjectId pageId) {
    for (Element& element : elements_) {
        if (element.page == &page) {
            // The address is dropped because a later page object could be created at the same
            // place and would then be taken for this one. A null page also tells Write that the
            // element's page is in the file.
            element.page = nullptr;
            element.pageId = pageId;
        }
    }
    pageFigures_.erase(&page);
    const auto found = openPages_.find(&page);
    if (found == openPages_.end())
        return std::nullopt;
    // The entry is moved out before the erase destroys it.
    PageEntry entry = std::move(found->second);
    openPages_.erase(found);
    if (entry.elementOfMcid.empty())
        return std::nullopt;
    entry.pageId = pageId;
    entry.parentKey = nextParentKey_++;
    writtenPages_.push_back(std::move(entry));
    return writtenPages_.back().parentKey;
}

namespace {

// Annot is a standard type from PDF 1.5 on; PDF/A-1 documents (PDF 1.4) map it.
void WriteRoleMap(ObjectsContext& objects, DictionaryContext& root, int part) {
    if (part != 1)
        return;
    root.WriteKey("RoleMap");
    DictionaryContext* map = objects.OpenDictionary();
    map->WriteKey("Annot");
    map->PutNameValue("NonStruct");
    objects.EndDictionary(map);
}

} // namespace

// All numbers are reserved first because the root, the elements and the parent tree refer to one
// another. rootId is set before anything is written, so it is only of use to the caller on
// success.
Status LogicalStructure::Write(ObjectsContext& objects, int part, ObjectId& rootId) const {
    rootId = objects.NewObjectId();
    const ObjectId documentId = objects.NewObjectId();
    const ObjectId parentTreeId = objects.NewObjectId();
    // Elements of a page that was never written stand for nothing in the file.
    std::vector<ObjectId> ids;
    // Id 0 marks an element to be left out, and it still takes a place so that ids and elements_
    // share their indexes.
    for (const Element& element : elements_)
        ids.push_back(element.page ? 0 : objects.NewObjectId());
    PrimitiveWriter& writer = objects.Writer();

    objects.OpenIndirectObject(rootId);
    DictionaryContext* root = objects.OpenDictionary();
    root->WriteKey("Type");
    root->PutNameValue("StructTreeRoot");
    root->WriteKey("K");
    root->PutReferenceValue(documentId);
    root->WriteKey("ParentTree");
    root->PutReferenceValue(parentTreeId);
    root->WriteKey("ParentTreeNextKey");
    // The counter is already one above the highest key given out, which is what this entry has to
    // hold.
    root->PutIntegerValue(nextParentKey_);
    WriteRoleMap(objects, *root, part);
    if (Failed(objects.EndDictionary(root)))
        return Status::Failure;
    objects.CloseIndirectObject();

    objects.OpenIndirectObject(documentId);
    DictionaryContext* document = objects.OpenDictionary();
    document->WriteKey("Type");
    document->PutNameValue("StructElem");
    document->WriteKey("S");
    document->PutNameValue("Document");
    document->WriteKey("P");
    document->PutReferenceValue(rootId);
    document->WriteKey("K");
    writer.OpenArray();
    // The elements appear in the order they were added, which becomes the reading order of the
    // document.
    for (ObjectId id : ids)
        if (id != 0)
            objects.PutReference(id);
    writer.CloseArray(TokenEnd::NewLine);
    if (Failed(objects.EndDictionary(document)))
        return Status::Failure;
    objects.CloseIndirectObject();

    for (size_t i = 0; i < elements_.size(); ++i) {
        const Element& element = elements_[i];
        if (ids[i] == 0)
            continue;
        objects.OpenIndirectObject(ids[i]);
        DictionaryContext* dictionary = objects.OpenDictionary();
        dictionary->WriteKey("Type");
        dictionary->PutNameValue("StructElem");
        dictionary->WriteKey("S");
        dictionary->PutNameValue(element.type);
        dictionary->WriteKey("P");
        dictionary->PutReferenceValue(documentId);
        // The marked content numbers under K are unique only within a page, so Pg is needed to say
        // which page they refer to.
        if (element.pageId != 0) {
            dictionary->WriteKey("Pg");
            dictionary->PutReferenceValue(element.pageId);
        }
        if (!element.alt.empty()) {
            dictionary->WriteKey("Alt");
            dictionary->PutLiteralStringValue(PdfTextStringFromUTF8(element.alt));
        }
        if (!element.actualText.empty()) {
            dictionary->WriteKey("ActualText");
            dictionary->PutLiteralStringValue(PdfTextStringFromUTF8(element.actualText));
        }
        dictionary->WriteKey("K");
        // An annotation is not part of the page's content stream, so it is reached through an
        // object reference instead of a marked content number.
        if (element.annotation != 0) {
            DictionaryContext* reference = objects.OpenDictionary();
            reference->WriteKey("Type");
            reference->PutNameValue("OBJR");
            reference->WriteKey("Obj");
            reference->PutReferenceValue(element.annotation);
            objects.EndDictionary(reference);
        } else {
            writer.OpenArray();
            for (int mcid : element.mcids)
                writer.PutInteger(mcid);
            writer.CloseArray(TokenEnd::NewLine);
        }
        if (Failed(objects.EndDictionary(dictionary)))
            return Status::Failure;
        objects.CloseIndirectObject();
    }

    // Number trees list their keys in ascending order.
    std::map<int, std::vector<ObjectId>> pageParents;
    std::map<int, ObjectId> annotationParents;
    // The order must stay that of elementOfMcid, since a reader uses the marked content number as
    // the index into the page's array.
    for (const PageEntry& page : writtenPages_)
        for (ElementId element : page.elementOfMcid)
            pageParents[page.parentKey].push_back(ids[element]);
    for (size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].parentKey >= 0 && ids[i] != 0)
            annotationParents[elements_[i].parentKey] = ids[i];
    objects.OpenIndirectObject(parentTreeId);
    DictionaryContext* tree = objects.OpenDictionary();
    tree->WriteKey("Nums");
    writer.OpenArray();
    // Going through the counter's range gives the ascending order. With a link at key 0 and a page
    // with two pieces of content at key 1, the array holds 0, one reference, 1 and an array of two
    // references. The key of an annotation whose page was never written is in neither map and is
    // skipped.
    for (int key = 0; key < nextParentKey_; ++key) {
        if (const auto page = pageParents.find(key); page != pageParents.end()) {
            writer.PutInteger(key);
            writer.OpenArray();
            for (ObjectId id : page->second)
                objects.PutReference(id);
            writer.CloseArray();
        } else if (const auto annotation = annotationParents.find(key);
                   annotation != annotationParents.end()) {
            writer.PutInteger(key);
            objects.PutReference(annotation->second);
        }
    }
    writer.CloseArray(TokenEnd::NewLine);
    if (Failed(objects.EndDictionary(tree)))
        return Status::Failure;
    objects.CloseIndirectObject();
    return Status::Success;
}

} // namespace kestrel
