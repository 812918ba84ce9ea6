#pragma once

#include "annotations/AnnotationRecord.h"

namespace kestrel {

// The built-in drawing of the subtype as the normal appearance; nothing for subtypes without one or when
// a normal appearance exists. Line, PolyLine, Polygon, Ink and Text change the rectangle to fit it.
void BuildDefaultAppearance(AnnotationRecord& record);

} // namespace kestrel
