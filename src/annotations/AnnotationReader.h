#pragma once

#include "annotations/AnnotationKeys.h"
#include "annotations/CommentWriter.h"

#include <json/value.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrel {

class DocumentContext;

// Reads the "annot" array of one AddAnnotationToPage call and writes each annotation, the ones it refers to
// first. Records live as long as the reader.
class AnnotationReader {
public:
    AnnotationReader(DocumentContext& document, const PageDictionary& page, AnnotationReadContext context,
                     const Json::Value& annotations);

    // Result code of element i: 4 out of range or a number too large to be written, 607 no usable type,
    // 601 not written.
    int ReadAnnotation(Json::ArrayIndex index);
    // The object numbers of every annotation written so far.
    std::vector<ObjectId> WrittenObjects() const;

private:
    enum class State { Unread, Reading, Done, Failed };
    struct Entry {
        State state = State::Unread;
        int result = 0;
        // How many of the two links (reply, popup) are resolved while reading.
        int linksResolved = 0;
        std::unique_ptr<AnnotationRecord> record;
    };
    // Reads the type and keys; false when the element has no usable type or is refused.
    bool Start(Json::ArrayIndex index);
    // The element a link names, when it is in range.
    std::optional<Json::ArrayIndex> LinkTarget(Json::ArrayIndex index, int link) const;
    void Link(Json::ArrayIndex index, int link, const AnnotationRecord* target);
    void Write(Json::ArrayIndex index);
    // Marks the element failed with the result and tells the host why it is left out.
    void Skip(Json::ArrayIndex index, int result, const std::string& why);

    AnnotationReadContext context_;
    const Json::Value& annotations_;
    std::vector<Entry> entries_;
    CommentWriter writer_;
};

} // namespace kestrel
