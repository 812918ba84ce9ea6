/*
 * Maps annotation subtypes to and from their PDF names and sorts them into groups. One table
 * serves both directions, so its order has to match the enumeration's values. The record's
 * constructor uses the markup test, which fixes that flag when a record is made from its subtype.
 */
#include "annotations/AnnotationSubtypes.h"

#include <cstring>

namespace kestrel {

namespace {

// Indexed by the subtype's number; the first entry stands for None and is never written.
const char* const kSubtypeNames[] = {
    "",        "Text",        "Link",      "FreeText",       "Line",     "Square",    "Circle",
    "Polygon", "PolyLine",    "Highlight", "Underline",      "Squiggly", "StrikeOut", "Stamp",
    "Caret",   "Ink",         "Popup",     "FileAttachment", "Sound",    "Movie",     "Widget",
    "Screen",  "PrinterMark", "TrapNet",   "Watermark",      "3D",       "RichMedia", "XFAWidget",
};
constexpr int kSubtypeCount = sizeof kSubtypeNames / sizeof kSubtypeNames[0];

} // namespace

AnnotationSubtype SubtypeFromName(const std::string& name) {
    for (int i = 1; i < kSubtypeCount; ++i)
        if (name == kSubtypeNames[i])
            return static_cast<AnnotationSubtype>(i);
    return AnnotationSubtype::None;
}

const char* SubtypeName(AnnotationSubtype subtype) {
    const int index = static_cast<int>(subtype);
    // None and numbers outside the table give an empty string instead of reading past its ends.
    return index > 0 && index < kSubtypeCount ? kSubtypeNames[index] : "";
}

bool IsMarkupSubtype(AnnotationSubtype subtype) {
    switch (subtype) {
    case AnnotationSubtype::Text:
    case AnnotationSubtype::FileAttachment:
    case AnnotationSubtype::Sound:
        return true;
    default:
        // Relies on the order of the enumeration: the run from FreeText to Ink holds markup
        // subtypes only. Link before it and Popup after it fall outside, so a new value placed
        // inside the run would count as markup.
        return subtype >= AnnotationSubtype::FreeText && subtype <= AnnotationSubtype::Ink;
    }
}

bool IsRefusedForArchival(AnnotationSubtype subtype, int pdfOutputType) {
    using Subtype = AnnotationSubtype;
    switch (subtype) {
    case Subtype::FileAttachment:
    case Subtype::Sound:
    case Subtype::Movie:
    case Subtype::Screen:
    case Subtype::ThreeD:
    case Subtype::RichMedia:
    case Subtype::XFAWidget:
        return true;
    case Subtype::Polygon:
    case Subtype::PolyLine:
    case Subtype::Caret:
    case Subtype::Watermark:
        // These four are refused for output types 1 and 2 only; types 3 and 4 accept them.
        return pdfOutputType == 1 || pdfOutputType == 2;
    default:
        return false;
    }
}

AnnotationRecord::AnnotationRecord(AnnotationSubtype type) : subtype(type), isMarkup(IsMarkupSubtype(type)) {}

} // namespace kestrel
