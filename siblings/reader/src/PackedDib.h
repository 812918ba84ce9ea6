// Packed device-independent bitmaps: the page image format handed to hosts.
#pragma once

#include <mupdf/fitz.h>

#include <cstddef>
#include <vector>

namespace kpdfr {

// True for the pixel formats a page can be delivered in: 1, 8, 24, 32 bits per pixel.
bool IsSupportedPixelFormat(int bitsPerPixel);

// True for the formats whose rows MuPDF can draw in place (grey and RGB pixels, 8 and 24 bits);
// the others are converted from a pixmap of their own.
bool IsDrawnInPlace(int bitsPerPixel);

// Bytes of one DIB row: the pixels padded to a multiple of four.
size_t DibRowBytes(int width, int bitsPerPixel);

// Lays out a width x height DIB in dib (header, colour table, rows) and returns its first row. The
// memory of dib is kept when it is large enough; the rows are left as they were.
unsigned char* LayOutPackedDib(std::vector<unsigned char>& dib, int width, int height, int bitsPerPixel,
                               double dpi);

// After MuPDF has drawn the page top-down into the rows of an 8- or 24-bit DIB (grey or RGB, stride
// DibRowBytes), makes them the DIB's: bottom-up, blue-green-red, padding zeroed.
void FinishDrawnRows(unsigned char* rows, int width, int height, int bitsPerPixel);

// A 1-bit DIB from a grey pixmap or a 32-bit DIB from an RGB pixmap (without alpha). The DIB replaces
// the contents of dib, whose memory is kept when it is large enough.
void BuildPackedDib(const fz_pixmap* pixmap, int bitsPerPixel, double dpi, std::vector<unsigned char>& dib);

} // namespace kpdfr
