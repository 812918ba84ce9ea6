// What the cross-reference table of an opened document holds, and whether its objects are where it says.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

struct XrefSurvey {
    // The first object MuPDF would not find where the table says, which makes MuPDF rebuild the table from
    // the file when that object is first loaded; 0 when every object not yet loaded is in its place.
    int firstMisplaced = 0;
    // Objects the table has in use, in the file or in object streams.
    int objectsInUse = 0;
};

// Reads only the "num gen obj" header of each object. Raises MuPDF errors; call inside fz_try.
XrefSurvey SurveyXref(fz_context* ctx, pdf_document* doc);

} // namespace kpdfr
