#pragma once

#include "annotations/AnnotationRecord.h"

#include <string>

namespace kestrel {

// The subtype a "type" text names (case-sensitive); None for any other text.
AnnotationSubtype SubtypeFromName(const std::string& name);
// The name written as /Subtype.
const char* SubtypeName(AnnotationSubtype subtype);
bool IsMarkupSubtype(AnnotationSubtype subtype);
// Subtypes that archival output refuses.
bool IsRefusedForArchival(AnnotationSubtype subtype);

} // namespace kestrel
