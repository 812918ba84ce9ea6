#pragma once

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

class PDFPage;
class WriterInstance;

// Paints the writer-wide watermark, if any, on a page made from an image. Its form is made on the first
// page and reused for every page after; 601 when it cannot be made or painted.
int WriteWatermarkToPage(WriterInstance& writer, PDFPage& page);

} // namespace kestrel
