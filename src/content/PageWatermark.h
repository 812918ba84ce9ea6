#pragma once

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

class PDFPage;
class WriterInstance;

// Paints the writer-wide watermark on a page made from an image. Writers have no watermark yet, so there
// is nothing to paint.
inline int WriteWatermarkToPage(WriterInstance&, PDFPage&) {
    return PDF_OK;
}

} // namespace kestrel
