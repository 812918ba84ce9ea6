/*
 * Turns one packed bitmap into one page: the bitmap is read, described and encoded, then drawn on
 * a new page, watermarked and committed. Reading and encoding come first, so their errors are
 * returned before a page exists.
 */
#include "imaging/ImagePage.h"

#include "base/HostLog.h"
#include "content/PDFPage.h"
#include "imaging/Compression.h"
#include "imaging/DibIntake.h"
#include "imaging/ImageDrawing.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/PageGeometry.h"
#include "imaging/WriterSettings.h"

#include <memory>

namespace kestrel {

int CreatePageFromDIBData(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize) {
    DibIntake intake;
    if (const int read = intake.Read(dib, dibSize); read != PDF_OK)
        return read;
    ImageInfo info;
    const WriterSettings& settings = writer.Settings();
    intake.Describe(info, settings.defaultResolution);
    // Set by CheckAndEncode and handed on to DrawPageImage, which has to draw the data in the
    // encoding chosen here.
    int encodingType = 0;
    if (const int encoded = CheckAndEncode(settings.compression, settings, info, encodingType);
        encoded != PDF_OK)
        return encoded;
    const ImagePageSize size = PageSizeForImage(info, settings);
    auto page = std::make_unique<PDFPage>(PDFRectangle{0, 0, double(size.width), double(size.height)});
    if (DrawPageImage(writer, page.get(), info, size.width, size.height, encodingType, size.fit) != PDF_OK) {
        HostLog::Write("AddImageToPage failed! \n");
        return PDF_OK;
    }
    if (writer.PaintWatermark(*page) != PDF_OK) {
        HostLog::Write("WriteWatermarkToPage failed! \n");
        return PDF_OK;
    }
    // Ownership of the page moves to the writer here, so page must not be used afterwards.
    if (writer.CommitPage(std::move(page)) != PDF_OK)
        HostLog::Write("WritePage failed! \n");
    return PDF_OK;
}

} // namespace kestrel
