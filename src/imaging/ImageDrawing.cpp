/*
 * Puts an encoded image on a PDF page. Both drawing functions follow the same path:
 * MakeImageXObject turns the encoded bytes into an image object, NameOnPage registers it in the
 * page's resources, and PaintImage draws it by that name through a matrix. They differ in where
 * the matrix comes from, the page size or the placement JSON, and only the placed image can have a
 * graphics state for opacity. The image has to be encoded beforehand, and the encoding type passed
 * in must be the one really made.
 */
#include "imaging/ImageDrawing.h"

#include "base/JsonText.h"
#include "content/ItemDrawing.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "engine/PdfDocumentWriter.h"
#include "images/Jbig2ImageHandler.h"
#include "images/Jpeg2000ImageHandler.h"
#include "images/JpegImageHandler.h"
#include "images/TiffImageHandler.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/PageGeometry.h"
#include "imaging/WriterSettings.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

// Content streams refer to images by a resource name, not by object number, so the returned name
// is valid only on the page whose resources were given here.
std::string NameOnPage(PDFPage& page, const ImageXObject& image) {
    for (const std::string& procSet : image.procSets)
        page.Resources().AddProcSet(procSet);
    return page.Resources().AddMapping(ResourcesDictionary::Kind::Image, image.id);
}

int PaintImage(DocumentContext& document, PDFPage& page, const std::string& name, const PlacementMatrix& m,
               const std::optional<std::string>& stateName, const ContentTag& tag) {
    PageContentContext* content = StartPageContentContext(document, page);
    if (!content)
        return PDF_ERR_WRITER;
    // The graphics state and matrix set below act only until the matching Q. Leaving between the
    // two would let them affect whatever is drawn later in the same content.
    content->q();
    if (stateName)
        content->gs(*stateName);
    // An image fills the unit square, so the matrix alone gives its size and place: (200, 0, 0,
    // 100, 50, 60) paints it 200 wide and 100 high with its lower left corner at (50, 60).
    content->cm(m.a, m.b, m.c, m.d, m.e, m.f);
    DrawTagged(document, page, *content, tag, [&] { content->Do(name); });
    content->Q();
    return Failed(EndPageContentContext(content)) ? PDF_ERR_WRITER : PDF_OK;
}

} // namespace

std::optional<ImageXObject> MakeImageXObject(ObjectsContext& objects, const ImageInfo& info, int encodingType,
                                             int pdfOutputType) {
    const uint8_t* bytes = info.EncodedBytes();
    const size_t size = info.EncodedSize();
    // PDF/A-1 (output types 1 and 2) takes ICC profiles of version 2 only; a newer one is left out.
    const bool iccVersion4 = pdfOutputType != 1 && pdfOutputType != 2;
    switch (encodingType) {
    case PDF_COMPRESSION_JPEG:
        return CreateImageXObjectFromJPGStream(objects, bytes, size, iccVersion4);
    case PDF_COMPRESSION_JPEG2000:
        return CreateImageXObjectFromJP2Stream(objects, bytes, size, info.width, info.height, info.components,
                                               iccVersion4);
    case PDF_COMPRESSION_JBIG2:
        return CreateAndWriteImageXObjectFromJBig2Information(objects, bytes, size, 0, info.width,
                                                              info.height, false);
    case PDF_COMPRESSION_CCITT_G4:
    case PDF_COMPRESSION_LZW:
    case PDF_COMPRESSION_FLATE:
        return CreateImageXObjectFromTIFFFile(objects, bytes, size, iccVersion4);
    // The automatic code also ends here, as it names no format; callers have to pass the type that
    // encoding reported.
    default:
        return std::nullopt;
    }
}

int DrawPageImage(ImagePageWriter& writer, PDFPage* page, const ImageInfo& info, int pageWidth,
                  int pageHeight, int encodingType, bool fit) {
    if (!writer.Engine() || !page || !info.HasEncodedData())
        return PDF_ERR_INVALID_ARGUMENT;
    const auto image =
        MakeImageXObject(writer.Engine()->Objects(), info, encodingType, writer.Settings().pdfOutputType);
    if (!image)
        return PDF_ERR_WRITER;
    const std::string name = NameOnPage(*page, *image);
    // No graphics state is passed, so the page image is painted without an opacity of its own.
    return PaintImage(writer.Engine()->Document(), *page, name,
                      PageImageMatrix(pageWidth, pageHeight, info, fit), std::nullopt,
                      {ContentTag::Role::PageFigure, {}});
}

int DrawPlacedImage(ImagePageWriter& writer, PDFPage* page, const char* placementJson, const ImageInfo& info,
                    int encodingType) {
    if (!writer.Engine() || !page || !info.HasEncodedData())
        return PDF_ERR_INVALID_ARGUMENT;
    const auto item = json::Parse(placementJson ? placementJson : "");
    if (!item)
        return PDF_ERR_INVALID_ARGUMENT;
    // The placement is read and checked before the image object is made, so a refused placement
    // leaves no unused image in the document.
    const auto style = ReadDrawingStyle(*item, DrawingStyle::Kind::Image, writer.Settings().pdfOutputType);
    if (!style)
        return PDF_ERR_INVALID_ARGUMENT;
    const auto image =
        MakeImageXObject(writer.Engine()->Objects(), info, encodingType, writer.Settings().pdfOutputType);
    if (!image)
        return PDF_ERR_WRITER;
    DocumentContext& document = writer.Engine()->Document();
    std::optional<std::string> stateName;
    // When stateName is still empty after this call, PaintImage leaves out the gs operator.
    if (PrepareOpacity(document, page->Resources(), *style, stateName) != PDF_OK)
        return PDF_ERR_WRITER;
    const std::string name = NameOnPage(*page, *image);
    // The box and rotation come from the placement, but the orientation belongs to the image
    // itself and is taken from info.
    const PlacementMatrix matrix = PlacedImageMatrix(style->imageWidth, style->imageHeight, info.orientation,
                                                     style->rotate, style->x, style->y);
    // The host may describe the picture for readers that cannot see it.
    ContentTag tag{ContentTag::Role::Figure, json::String(json::Member(*item, "alt")).value_or("")};
    return PaintImage(document, *page, name, matrix, stateName, tag);
}

} // namespace kestrel
