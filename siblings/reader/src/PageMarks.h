// What a page's contents paint, for the content kinds: text shown and hidden, and images, with those
// that cover the page.
#pragma once

#include <mupdf/pdf.h>

namespace kpdfr {

struct PageMarks {
    bool visibleText = false;
    bool invisibleText = false; // render mode 3, neither filled, stroked nor clipped: an OCR layer
    int images = 0;
    int pageSizedImages = 0;
};

// Runs the contents (with their resources) through a processor that follows only the graphics state
// the marks depend on, the transformation and the text render mode: no font is loaded and no glyph
// laid out, which is where running contents through a device spends its time. pageCtm is the page's
// transformation and pageBox its bounds, both as fz_bound_page and the devices have them.
void ReadPageMarks(fz_context* ctx, pdf_document* doc, pdf_obj* resources, pdf_obj* contents,
                   fz_matrix pageCtm, fz_rect pageBox, PageMarks& marks);

} // namespace kpdfr
