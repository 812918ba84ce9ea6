#pragma once

namespace kpdf {

// A page for an image and the box the image fills on it, in points.
struct PageBox {
    double pageWidth, pageHeight, x, y, width, height;
};

// The page the library makes for an image (the same rules as its bitmap pages): the image's size at its
// resolution (assumedDpi when unknown, 96 below 72), or the fixed size with the image fitted and centred.
PageBox PageFor(int width, int height, double fileXDpi, double fileYDpi, int assumedDpi, int fixedWidth,
                int fixedHeight);

} // namespace kpdf
