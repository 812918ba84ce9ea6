#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <memory>

namespace kestrel {

class DocumentContext;
class PDFPage;
class Watermark;
struct WatermarkForm;

// Paints the writer-wide watermark, if any, on a page made from an image. Its form is made into form on
// the first page and reused for every page after; 601 when it cannot be made or painted.
int WriteWatermarkToPage(DocumentContext& document, PDFPage& page, Watermark* watermark,
                         std::unique_ptr<WatermarkForm>& form);

} // namespace kestrel
