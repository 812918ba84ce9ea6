// Packed device-independent bitmaps: the page image format handed to hosts.
#pragma once

#include <mupdf/fitz.h>

#include <vector>

namespace kpdfr {

// True for the pixel formats a page can be delivered in: 1, 8, 24, 32 bits per pixel.
bool IsSupportedPixelFormat(int bitsPerPixel);

// The pixmap must be grey (for 1 and 8 bits) or BGR (for 24 and 32 bits), without alpha.
std::vector<unsigned char> BuildPackedDib(const fz_pixmap* pixmap, int bitsPerPixel, double dpi);

} // namespace kpdfr
