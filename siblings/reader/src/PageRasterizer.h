// Rendering one page of a document into pixels.
#pragma once

#include <mupdf/fitz.h>

#include <vector>

namespace kpdfr {

// 4 for a pixel format outside 1/8/24/32 or a resolution that is not a positive finite number.
int CheckRenderRequest(int pixelFormat, double dpi);

// Renders the page (contents and annotations) on white at dpi, grey or RGB, without alpha, as the
// command-line renderer of MuPDF does. 804 when it fails, 806 when the image would be too large to
// hand over.
int RenderPagePixmap(fz_context* ctx, fz_document* doc, int pageIndex, double dpi, bool grey,
                     fz_pixmap** out);

// Reused from page to page: pages of one size need no new memory.
struct RenderedPage {
    std::vector<unsigned char> dib;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

int RenderPageToDib(fz_context* ctx, fz_document* doc, int pageIndex, int pixelFormat, double dpi,
                    RenderedPage& page);

} // namespace kpdfr
