#pragma once

#include "annotations/AnnotationRecord.h"

#include <json/value.h>

namespace kestrel {

// The flag bits of the "flags" names that the PDF version allows; none when the value is no array.
std::optional<int> ReadAnnotationFlags(const Json::Value& names, int pdfVersion);
// Archival output: printable, never hidden, and notes keep their size and orientation.
int ArchivalFlags(std::optional<int> flags, AnnotationSubtype subtype);

} // namespace kestrel
