// Annotation dictionary entries as JSON values, by the kind of value the writer expects.
#pragma once

#include "JsonBuffer.h"

#include <mupdf/pdf.h>

namespace kpdfr {

enum class ValueKind {
    Text, // a text string, as UTF-8
    Name, // a name, as a string
    Number,
    Integer,
    Boolean,
    Numbers,      // an array of numbers
    NumberLists,  // an array of arrays of numbers (/InkList)
    NameOrNames,  // /LE: one name, or an array of them
    Colour,       // grey, RGB or CMYK components 0..1 as three bytes R, G, B
    Border,       // [h v w [dash]] as integers
    BorderStyle,  // /BS as {"width", "style", "dash"}
    BorderEffect, // /BE as {"style", "intensity"}
    Flags,        // /F bits as the names the writer reads
};

// Whether the entry has the PDF type the kind needs; anything else is left out of the JSON.
bool FitsValueKind(fz_context* ctx, pdf_obj* value, ValueKind kind);
// Raises MuPDF errors (out of memory); call inside fz_try.
void WriteAnnotationValue(fz_context* ctx, JsonBuffer& json, pdf_obj* value, ValueKind kind);

} // namespace kpdfr
