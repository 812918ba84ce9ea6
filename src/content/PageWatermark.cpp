#include "content/PageWatermark.h"

#include "content/PDFPage.h"
#include "content/Watermark.h"
#include "content/WatermarkForms.h"
#include "content/WatermarkPainting.h"

namespace kestrel {

int WriteWatermarkToPage(DocumentContext& document, PDFPage& page, Watermark* watermark,
                         std::unique_ptr<WatermarkForm>& form) {
    if (!watermark)
        return PDF_OK;
    if (!form) {
        // The writer-wide watermark keeps the box of the first page it is painted on.
        watermark->box = page.MediaBox();
        const auto made = MakeWatermarkForm(document, *watermark);
        if (!made)
            return PDF_ERR_WRITER;
        form = std::make_unique<WatermarkForm>(*made);
    }
    return PaintWatermark(document, page, *watermark, *form);
}

} // namespace kestrel
