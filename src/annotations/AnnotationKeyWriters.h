#pragma once

#include "annotations/AnnotationRecord.h"
#include "engine/IndirectObjectsReferenceRegistry.h"

namespace kestrel {

class DictionaryContext;
class ObjectsContext;

// The key groups of an annotation dictionary, each written into the open dictionary in its fixed order.
namespace annotation_keys {

// Type to C; reserves the appearance form's number when the record has a normal appearance.
void WriteCommonKeys(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationRecord& record,
                     ObjectId& appearanceId);
// T to IT; the references are 0 when there is no popup or no annotation replied to.
void WriteMarkupKeys(DictionaryContext& dictionary, const MarkupInfo& markup, ObjectId replyTo,
                     ObjectId popup);
void WriteSubtypeKeys(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationRecord& record);

} // namespace annotation_keys

} // namespace kestrel
