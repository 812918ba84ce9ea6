#pragma once

#include "annotations/AnnotationRecord.h"

#include <string>

namespace kestrel {

// The subtype a "type" text names (case-sensitive); None for any other text.
AnnotationSubtype SubtypeFromName(const std::string& name);
// The name written as /Subtype.
const char* SubtypeName(AnnotationSubtype subtype);
bool IsMarkupSubtype(AnnotationSubtype subtype);
// Subtypes that archival output of the type (1 to 4) refuses: those PDF/A forbids, and for PDF/A-1
// (1, 2) those that PDF 1.4 does not have.
bool IsRefusedForArchival(AnnotationSubtype subtype, int pdfOutputType);

} // namespace kestrel
