#pragma once

#include "annotations/AnnotationRecord.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <map>

namespace kestrel {

class DocumentContext;

// Writes annotation dictionaries, each once: the annotations a record refers to go first, its appearance
// form right after it.
class CommentWriter {
public:
    // The dictionaries are written in the units of a page with the given user unit.
    CommentWriter(DocumentContext& document, double userUnit) : document_(document), userUnit_(userUnit) {}

    // The object number of the record's dictionary, written now unless it already was.
    Status WriteCommentsTree(const AnnotationRecord& record, ObjectId& id);
    const std::map<const AnnotationRecord*, ObjectId>& Written() const { return written_; }

private:
    Status WriteDictionary(const AnnotationRecord& record, ObjectId replyTo, ObjectId popup, ObjectId& id,
                           ObjectId& appearanceId);

    DocumentContext& document_;
    double userUnit_;
    std::map<const AnnotationRecord*, ObjectId> written_;
};

} // namespace kestrel
