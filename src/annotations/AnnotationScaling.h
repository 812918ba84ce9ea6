#pragma once

#include "annotations/AnnotationRecord.h"

namespace kestrel {

// The record with its lengths (rectangle, border, line, points, offsets) divided by the user unit of
// its page, for writing its dictionary. Its appearance form stays in points: a reader maps the form's
// box onto the rectangle.
AnnotationRecord InPageUnits(const AnnotationRecord& record, double userUnit);

} // namespace kestrel
