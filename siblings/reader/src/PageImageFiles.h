// Writing a rendered page as a PNG, JPEG or TIFF file.
#pragma once

#include "OutputPattern.h"

#include <mupdf/fitz.h>

namespace kpdfr {

struct ImageFileRequest {
    ImageFileFormat format;
    int jpegQuality; // 1..100
    int dpi;
};

// The pixmap is grey or RGB without alpha. 805 when the file cannot be written (the target is then
// as it was, see ReplacedFile), 1 when memory runs out.
int WritePageImageFile(fz_context* ctx, const fz_pixmap* pixmap, const ImageFileRequest& request,
                       const char* path);

} // namespace kpdfr
