// The /Annots array of a page (null when it has none).
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

// Raises MuPDF errors for a broken page tree; call inside fz_try.
inline pdf_obj* PageAnnotations(fz_context* ctx, pdf_document* doc, int pageIndex) {
    return pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, pageIndex), PDF_NAME(Annots));
}

} // namespace kpdfr
