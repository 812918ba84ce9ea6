// New names beside those already taken: "name", else "name-2", "name-3" ...
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// The first of base, base-2, base-3 ... that is no key of taken (a dictionary with name keys); a new text
// the caller frees with fz_free. Raises MuPDF errors; call inside fz_try.
char* UniqueName(fz_context* ctx, pdf_obj* taken, const char* base);

} // namespace kpdfr
