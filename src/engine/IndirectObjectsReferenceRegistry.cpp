/*
 * Hands out object numbers and keeps, for each, the byte offset and state that the cross-reference
 * table needs. A number is the index of its entry, so entries are never removed one by one. It is
 * first reserved, then marked as written once, and a refused call logs the cause and leaves the
 * entry unchanged.
 */
#include "engine/IndirectObjectsReferenceRegistry.h"

#include "base/TraceLog.h"

namespace kestrel {

// Object 0 is the free entry with generation 65535 that a PDF cross-reference table starts with.
// It has to be added first so that the first number handed out is 1.
void IndirectObjectsReferenceRegistry::Reset() {
    entries_.clear();
    Entry objectZero;
    objectZero.inUse = false;
    objectZero.generation = 65535;
    entries_.push_back(objectZero);
}

// Adding an entry can move the others in memory, so a pointer from Find must not be kept across
// this call.
ObjectId IndirectObjectsReferenceRegistry::NewObjectId() {
    entries_.emplace_back();
    return static_cast<ObjectId>(entries_.size() - 1);
}

Status IndirectObjectsReferenceRegistry::MarkObjectAsWritten(ObjectId id, int64_t position) {
    if (id >= entries_.size()) {
        TRACE_LOG(
            "IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Out of range failure. An Object ID is "
            "marked as written, which was not allocated before. ID = %ld",
            static_cast<long>(id));
        return Status::Failure;
    }
    Entry& entry = entries_[id];
    // An object number may be defined only once, as a second position would replace the first in
    // the table.
    if (entry.written) {
        TRACE_LOG(
            "IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Object rewrite failure. The object %ld "
            "was already marked as written at %lld. New position is %lld",
            static_cast<long>(id), static_cast<long long>(entry.position), static_cast<long long>(position));
        return Status::Failure;
    }
    // The table has ten digits for an offset, so 9999999999 is the last position accepted.
    if (position >= kMaxXrefPosition) {
        TRACE_LOG(
            "IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Write position out of bounds. Trying to "
            "write an object at position that cannot be represented in Xref = %lld. probably means file got "
            "too long",
            static_cast<long long>(position));
        return Status::Failure;
    }
    entry.inXref = true;
    entry.written = true;
    entry.position = position;
    return Status::Success;
}

Status IndirectObjectsReferenceRegistry::DeleteObject(ObjectId id) {
    if (id >= entries_.size()) {
        TRACE_LOG("IndirectObjectsReferenceRegistry::DeleteObject, Out of range failure. An Object ID is "
                  "marked for "
                  "delete,but there's no such object. ID = %ld",
                  static_cast<long>(id));
        return Status::Failure;
    }
    Entry& entry = entries_[id];
    // 65535 is the highest generation the format allows. Object 0 already has it, so it can never
    // be deleted.
    if (entry.generation >= 65535) {
        TRACE_LOG(
            "IndirectObjectsReferenceRegistry::DeleteObject, object ID generation number reached maximum "
            "value and cannot be increased. ID = %ld",
            static_cast<long>(id));
        return Status::Failure;
    }
    entry.inXref = true;
    // A free entry carries the generation that the number would have on its next use, hence one
    // more than before.
    entry.generation += 1;
    entry.position = 0;
    entry.inUse = false;
    return Status::Success;
}

} // namespace kestrel
