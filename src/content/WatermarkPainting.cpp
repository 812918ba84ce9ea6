/*
 * Paints a finished watermark form on one page. PaintWatermark enters the form and its opacity
 * state in the page's resources, gets the item's size and from it the placement matrix, and writes
 * the operators into a new content stream. The size only matters for centred watermarks.
 */
#include "content/WatermarkPainting.h"

#include "content/PageContentContext.h"
#include "content/TextLine.h"
#include "fonts/PDFUsedFont.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cmath>

namespace kestrel {

FormMatrix WatermarkPlacement(const Watermark& watermark, double width, double height) {
    const double angle = watermark.rotate.value_or(0) * M_PI / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    // The turn is about the item's own origin, which stays at xpos, ypos.
    if (watermark.positionType == 0) {
        if (!watermark.rotate)
            return {1, 0, 0, 1, watermark.xpos, watermark.ypos};
        return {c, -s, s, c, watermark.xpos, watermark.ypos};
    }
    const double right = watermark.box.right, top = watermark.box.top;
    if (!watermark.rotate)
        return {1, 0, 0, 1, (right - width) / 2, (top - height) / 2};
    // The offsets bring the turned item's centre to the middle of the box. For a 600 by 800 box, a
    // 200 by 100 item and 90 degrees they are 300 - 50 = 250 and 400 + 100 = 500, and the item's
    // centre (100, 50) then maps to (300, 400).
    return {c,
            -s,
            s,
            c,
            right / 2 - (width / 2) * c - (height / 2) * s,
            top / 2 + (width / 2) * s - (height / 2) * c};
}

void WatermarkItemSize(const Watermark& watermark, double& width, double& height) {
    width = height = 0;
    if (const TextWatermark* text = watermark.AsText()) {
        if (text->font) {
            const TextDimensions dimensions = WatermarkLine(*text).Measure(std::trunc(text->fontSize));
            width = dimensions.width;
            height = dimensions.height;
        }
    } else if (const ImageWatermark* image = watermark.AsImage()) {
        width = image->imageWidth;
        height = image->imageHeight;
    }
}

int PaintWatermark(DocumentContext& document, PDFPage& page, const Watermark& watermark,
                   const WatermarkForm& form) {
    // Names first: the resources are the page's, the objects were written with the form.
    ResourcesDictionary& resources = page.Resources();
    std::optional<std::string> stateName;
    if (watermark.extGStateNumber != 0)
        stateName = resources.AddMapping(ResourcesDictionary::Kind::ExtGState, watermark.extGStateNumber);
    const std::string formName = resources.AddMapping(ResourcesDictionary::Kind::Form, form.id);
    PageContentContext* content = StartPageContentContext(document, page);
    if (!content)
        return PDF_ERR_WRITER;
    double width = 0, height = 0;
    WatermarkItemSize(watermark, width, height);
    const FormMatrix placement = WatermarkPlacement(watermark, width, height);
    // Tag and property list are the operands of BDC, so nothing may be written between the two.
    content->WriteRaw("/Artifact<</Subtype/Watermark/Type/Pagination>>");
    content->BDC();
    // Keeps the opacity and the matrix from reaching content painted later; gs has to precede Do
    // to affect the form.
    content->q();
    if (stateName)
        content->gs(*stateName);
    content->cm(placement.a, placement.b, placement.c, placement.d, placement.e, placement.f);
    content->Do(formName);
    content->Q();
    content->EMC();
    return Failed(EndPageContentContext(content)) ? PDF_ERR_WRITER : PDF_OK;
}

} // namespace kestrel
