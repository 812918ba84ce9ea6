// What links lead to and which form fields widgets show, as extra keys of the annotation JSON (the
// writer's AddAnnotationToPage ignores them):
//   links:   "uri" (a URI action), "destinationPage" (0-based, when the destination is a page of the
//            document) and "destinationName" (a named destination);
//   widgets: "fieldName" (the fully qualified name), "fieldType" ("text", "checkbox", "radiobutton",
//            "pushbutton", "combobox", "listbox", "signature") and "fieldValue" (a string, or an array
//            of strings for a list with several choices), each when the field has it.
#pragma once

#include "JsonBuffer.h"
#include "ObjectPositions.h"

#include <mupdf/pdf.h>

namespace kpdfr {

// pages maps the page objects of doc to their indices. Raise MuPDF errors; call inside fz_try.
void WriteLinkTarget(fz_context* ctx, JsonBuffer& json, pdf_document* doc, pdf_obj* link,
                     const ObjectPositions& pages);
void WriteWidgetField(fz_context* ctx, JsonBuffer& json, pdf_obj* widget);

} // namespace kpdfr
