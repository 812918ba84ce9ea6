// The operators a page's contents may hold, told from their bytes without parsing them: a keyword
// that stands as a word of its own may be the operator (or sit in a string); one that does not, is not.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

struct ContentWords {
    bool images = false;      // Do (an image or a form) or BI
    bool renderModes = false; // Tr
    bool quotes = false;      // the text showing ' and "
    bool shows = false;       // the text showing Tj and TJ
};

ContentWords ReadContentWords(fz_context* ctx, pdf_document* doc, pdf_obj* contents);

} // namespace kpdfr
