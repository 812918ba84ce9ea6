#pragma once

#include "annotations/AnnotationRecord.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

namespace kestrel {

class DocumentContext;

// Writes the record's normal appearance as the form XObject with the reserved number; the form's box is the
// annotation's rectangle, so items draw in page coordinates. When the form cannot be finished, the
// number still gets an empty form so the file stays whole, and the result is a failure.
Status WriteAppearance(DocumentContext& document, ObjectId formId, const AnnotationRecord& record);
// An empty form XObject of the rectangle under the number.
Status WriteEmptyAppearance(DocumentContext& document, ObjectId formId, const AnnotationRectangle& rect);

} // namespace kestrel
