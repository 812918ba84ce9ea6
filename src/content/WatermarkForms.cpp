/*
 * Draws a watermark into a form XObject that pages can then paint. MakeWatermarkForm writes the
 * opacity state as an object of its own, then hands over to the text or the image writer. Each of
 * them starts a form, puts its operators between q and Q and finishes through EndForm, which
 * returns the form's id. The form does not select the opacity state: its number stays on the
 * watermark for whoever paints the form.
 */
#include "content/WatermarkForms.h"

#include "base/HostLog.h"
#include "base/TraceLog.h"
#include "content/FormXObject.h"
#include "content/TextLine.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "fonts/PDFUsedFont.h"
#include "images/PngImageHandler.h"

#include <cmath>

namespace kestrel {

namespace {

std::optional<WatermarkForm> EndForm(DocumentContext& document, FormXObject& form, const char* failure) {
    if (Failed(EndFormXObject(document, form))) {
        TRACE_LOG("%s", failure);
        return std::nullopt;
    }
    return WatermarkForm{form.Id()};
}

// The text starts at the form's origin, its baseline on the form's x axis.
std::optional<WatermarkForm> WriteTextWatermarkFormXObject(DocumentContext& document,
                                                           const TextWatermark& watermark) {
    if (watermark.text.empty() || !watermark.font)
        return std::nullopt;
    auto form =
        StartFormXObject(document, watermark.box, document.Objects().NewObjectId(), std::nullopt, false);
    if (!form)
        return std::nullopt;
    AbstractContentContext& content = form->Content();
    content.q();
    content.BT();
    // Bytes become the 0 to 1 range of rg, so 51 gives 0.2. Without a colour no operator is
    // written and the text takes the fill colour in force where the form is painted.
    if (watermark.colour)
        content.rg((*watermark.colour)[0] / 255.0, (*watermark.colour)[1] / 255.0,
                   (*watermark.colour)[2] / 255.0);
    // Must come before Show, which draws in the font already selected.
    content.SelectFont(watermark.font, watermark.fontSize);
    content.Tm(1, 0, 0, 1, 0, 0);
    WatermarkLine(watermark).Show(content);
    content.ET();
    content.Q();
    return EndForm(
        document, *form,
        "TextWatermarkHandler::WriteTextWatermarkFormXObject, Error in writing form XObject for text "
        "watermark");
}

bool NearZero(double value) {
    return std::fabs(value) < 0.00001;
}

std::optional<WatermarkForm> CreateImageWatermarkForm(DocumentContext& document,
                                                      const ImageWatermark& watermark) {
    if (watermark.bytes.empty())
        return std::nullopt;
    // PDF/A-1 (output types 1 and 2) allows no soft mask and no version 4 profile; PDF/A-2 and ordinary
    // output do.
    const bool partOne = document.OutputType() == 1 || document.OutputType() == 2;
    // The picture becomes an object of its own before the form is started, because its pixel size
    // may be needed for the form's box.
    const auto png = CreateImageXObjectFromPNGStream(document.Objects(), watermark.bytes.data(),
                                                     watermark.bytes.size(), !partOne, !partOne);
    if (!png)
        return std::nullopt;
    double width = watermark.imageWidth, height = watermark.imageHeight;
    // One missing size discards the other too, so the picture is not distorted: 200 by 0 for a 640
    // by 480 picture gives 640 by 480.
    if (NearZero(width) || NearZero(height)) {
        width = png->width;
        height = png->height;
    }
    auto form = StartFormXObject(document, PDFRectangle{0, 0, width, height},
                                 document.Objects().NewObjectId(), std::nullopt, false);
    if (!form)
        return std::nullopt;
    ResourcesDictionary& resources = form->Resources();
    for (const std::string& procSet : png->image.procSets)
        resources.AddProcSet(procSet);
    AbstractContentContext& content = form->Content();
    content.q();
    // An image is painted into the unit square, so this matrix stretches it over the form's box:
    // at 200 by 100 the corner (1, 1) lands on (200, 100).
    content.cm(width, 0, 0, height, 0, 0);
    content.Do(resources.AddMapping(ResourcesDictionary::Kind::Image, png->image.id));
    content.Q();
    return EndForm(
        document, *form,
        "PNGImageHandler::CreateImageFormXObjectFromImageXObject. Unexpected Error, could not create form "
        "XObject for image");
}

} // namespace

ObjectId WriteWatermarkExtGState(DocumentContext& document, Watermark& watermark) {
    // Cleared first, so that a watermark whose opacity was removed does not keep the number of an
    // earlier state.
    watermark.extGStateNumber = 0;
    if (!watermark.opacity)
        return 0;
    ObjectsContext& objects = document.Objects();
    const ObjectId id = objects.OpenIndirectObject();
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("ExtGState");
    dictionary->WriteKey("CA");
    dictionary->PutRealValue(*watermark.opacity);
    dictionary->WriteKey("ca");
    dictionary->PutRealValue(*watermark.opacity);
    objects.EndDictionary(dictionary);
    objects.CloseIndirectObject();
    watermark.extGStateNumber = id;
    return id;
}

std::optional<WatermarkForm> MakeWatermarkForm(DocumentContext& document, Watermark& watermark) {
    // The state is opened and closed here, before the form's own object begins.
    WriteWatermarkExtGState(document, watermark);
    if (const TextWatermark* text = watermark.AsText())
        return WriteTextWatermarkFormXObject(document, *text);
    if (const ImageWatermark* image = watermark.AsImage())
        return CreateImageWatermarkForm(document, *image);
    return std::nullopt;
}

} // namespace kestrel
