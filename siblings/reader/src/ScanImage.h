// The picture of a scanned page, taken from the file at its own resolution.
#pragma once

#include "OpenedPdf.h"

#include <vector>

namespace kpdfr {

struct ScanFacts {
    double imageBox[4]; // x0 y0 x1 y1 in the page's user space
    double mediaBox[4];
    int width, height;  // pixels
    bool bilevel;       // 1 bit per pixel (an image mask or a 1-bit grey image)
    bool invisibleText; // the page also holds text in render mode 3
};

// Whether page pageIndex is a scan: its contents paint one image, upright (not turned or mirrored)
// and covering nearly all of the media box, no visible text, no paths or shadings, no image with a
// soft mask. When it is, scan is set, facts describe it and dib holds the picture as a packed DIB:
// 1-bit for a bilevel image, 8-bit grey for a grey one, 24-bit otherwise (converted from its colour
// space), at the resolution its box gives it. A page that cannot be run is no scan.
int ReadScanImage(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, bool& scan, ScanFacts& facts,
                  std::vector<unsigned char>& dib);

} // namespace kpdfr
