/*
 * Writes annotations as indirect objects and remembers the number of each. A record's reply target
 * and popup are written first by recursion, then its own dictionary, then its appearance form. The
 * dictionary uses lengths in page units, while the form is drawn from the unscaled record.
 */
#include "annotations/CommentWriter.h"

#include "annotations/AnnotationKeyWriters.h"
#include "annotations/AnnotationScaling.h"
#include "annotations/AnnotationSubtypes.h"
#include "annotations/AppearanceWriter.h"
#include "base/TraceLog.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"

namespace kestrel {

Status CommentWriter::WriteCommentsTree(const AnnotationRecord& record, ObjectId& id) {
    // Records are known by address, so they must stay where they are for as long as this writer is
    // used. A record reached again, say as the target of two replies, only returns its number.
    if (const auto found = written_.find(&record); found != written_.end()) {
        id = found->second;
        return Status::Success;
    }
    ObjectId replyTo = 0, popup = 0;
    // References go first because the dictionary needs their numbers and an indirect object cannot
    // be opened inside another.
    if (record.inReplyTo && Failed(WriteCommentsTree(*record.inReplyTo, replyTo)))
        return Status::Failure;
    if (record.popup && Failed(WriteCommentsTree(*record.popup, popup)))
        return Status::Failure;
    ObjectId appearanceId = 0;
    if (Failed(WriteDictionary(record, replyTo, popup, id, appearanceId)))
        return Status::Failure;
    // Noted before the appearance is written, so a failure there does not lead to a second
    // dictionary.
    written_[&record] = id;
    // A failed appearance still leaves an object under its number; the annotation stays.
    if (appearanceId != 0)
        WriteAppearance(document_, appearanceId, record);
    return Status::Success;
}

Status CommentWriter::WriteDictionary(const AnnotationRecord& record, ObjectId replyTo, ObjectId popup,
                                      ObjectId& id, ObjectId& appearanceId) {
    std::optional<AnnotationRecord> scaled;
    // At a unit of 1 the record is used directly and no copy is made.
    if (userUnit_ != 1)
        scaled = InPageUnits(record, userUnit_);
    const AnnotationRecord& keys = scaled ? *scaled : record;
    ObjectsContext& objects = document_.Objects();
    id = objects.OpenIndirectObject();
    DictionaryContext* dictionary = objects.OpenDictionary();
    annotation_keys::WriteCommonKeys(objects, *dictionary, keys, appearanceId);
    if (keys.isMarkup)
        annotation_keys::WriteMarkupKeys(*dictionary, keys.markup, replyTo, popup);
    annotation_keys::WriteSubtypeKeys(objects, *dictionary, keys);
    // This has to follow the opening of the object, since the structure element refers to the
    // annotation by its number.
    if (LogicalStructure* structure = document_.Structure();
        structure && record.subtype != AnnotationSubtype::Popup) {
        dictionary->WriteKey("StructParent");
        dictionary->PutIntegerValue(
            structure->AddAnnotation(page_, id, record.subtype == AnnotationSubtype::Link));
    }
    if (Failed(objects.EndDictionary(dictionary))) {
        TRACE_LOG("PDFCommentWriter::WriteCommentsTree, Exception in ending comment dictionary");
        return Status::Failure;
    }
    objects.CloseIndirectObject();
    return Status::Success;
}

} // namespace kestrel
