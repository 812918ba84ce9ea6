#pragma once

#include "annotations/AnnotationRecord.h"
#include "base/RealReader.h"

#include <json/value.h>

namespace kestrel {

// What reading an annotation depends on besides its JSON.
struct AnnotationReadContext {
    int pdfVersion = 15;
    int pdfOutputType = 0;
    AppearanceFontFinder findFont;
    // The user unit of the page the annotations are for: their dictionaries are written in its units.
    double pageUserUnit = 1;
};

// Fills the record from one description: common, markup and subtype keys, then the default appearance
// when the host gives none. Values of the wrong type leave the defaults. False when a number of the
// description is too large to be written (see kLargestReal): the annotation is refused.
bool ReadAnnotationKeys(const AnnotationReadContext& context, const Json::Value& description,
                        AnnotationRecord& record);
// The keys of the record's own subtype.
// Why the record cannot be written as an annotation that viewers accept (a key its subtype requires
// that the JSON did not give); empty when it can.
std::string MissingRequiredEntry(const AnnotationRecord& record);
void ReadSubtypeKeys(json::RealReader& reals, const Json::Value& description, AnnotationRecord& record);

} // namespace kestrel
