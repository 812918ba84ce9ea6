#pragma once

#include "annotations/AnnotationRecord.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <map>

namespace kestrel {

class DocumentContext;
class PageDictionary;

// Writes annotation dictionaries of one page, each once: the annotations a record refers to go first, its
// appearance form right after it. In a tagged document each but a popup is an element of the structure.
class CommentWriter {
public:
    // The dictionaries are written in the units of a page with the given user unit.
    CommentWriter(DocumentContext& document, const PageDictionary& page, double userUnit)
        : document_(document), page_(page), userUnit_(userUnit) {}

    // The object number of the record's dictionary, written now unless it already was.
    Status WriteCommentsTree(const AnnotationRecord& record, ObjectId& id);
    const std::map<const AnnotationRecord*, ObjectId>& Written() const { return written_; }

private:
    Status WriteDictionary(const AnnotationRecord& record, ObjectId replyTo, ObjectId popup, ObjectId& id,
                           ObjectId& appearanceId);

    DocumentContext& document_;
    const PageDictionary& page_;
    double userUnit_;
    std::map<const AnnotationRecord*, ObjectId> written_;
};

} // namespace kestrel
