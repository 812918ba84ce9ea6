#include "content/PageWatermark.h"

#include "content/PDFPage.h"
#include "content/Watermark.h"
#include "content/WatermarkForms.h"
#include "content/WatermarkPainting.h"
#include "interface/WriterInstance.h"

namespace kestrel {

int WriteWatermarkToPage(WriterInstance& writer, PDFPage& page) {
    Watermark* watermark = writer.CurrentWatermark();
    if (!writer.Engine())
        return PDF_ERR_INVALID_ARGUMENT;
    if (!watermark)
        return PDF_OK;
    DocumentContext& document = writer.Engine()->Document();
    if (!writer.CurrentWatermarkForm()) {
        // The writer-wide watermark keeps the box of the first page it is painted on.
        watermark->box = page.MediaBox();
        const auto form = MakeWatermarkForm(document, *watermark);
        if (!form)
            return PDF_ERR_WRITER;
        writer.SetWatermarkForm(std::make_unique<WatermarkForm>(*form));
    }
    return PaintWatermark(document, page, *watermark, *writer.CurrentWatermarkForm());
}

} // namespace kestrel
