// Exports of watermarks: writer-wide ones and ones the host holds.
#include "base/HostLog.h"
#include "content/PDFPage.h"
#include "content/Watermark.h"
#include "content/WatermarkForms.h"
#include "content/WatermarkPainting.h"
#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"
#include "images/PngImageHandler.h"
#include "interface/ExportGuard.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

#include <memory>

using namespace kestrel;

namespace {

Watermark* Held(PdfWriter* writer, PdfWatermark* handle) {
    return HeldBy<Watermark>(writer, handle, HandleKind::Watermark);
}

WatermarkForm* HeldForm(PdfWriter* writer, PdfWatermarkForm* handle) {
    return HeldBy<WatermarkForm>(writer, handle, HandleKind::WatermarkForm);
}

// The previous writer-wide watermark goes whatever the new one's fate.
void ClearWatermark(WriterInstance& writer) {
    // Watermark and form are cleared together, since a form left behind would still show the
    // picture of the watermark it was made from.
    writer.SetWatermark(nullptr);
    writer.SetWatermarkForm(nullptr);
}

// A watermark refused for its numbers is 4; JSON that is not an object only leaves no watermark.
int ResultOf(WatermarkJson read) {
    return read == WatermarkJson::Refused ? PDF_ERR_INVALID_ARGUMENT : PDF_OK;
}

// Returns the watermark or null, with the reason in result. JSON that is not an object gives null
// and PDF_OK, refused numbers give null and PDF_ERR_INVALID_ARGUMENT, bytes that do not decode as
// PNG give null and PDF_ERR_IMAGE_LOAD. Callers therefore cannot tell from result alone whether a
// watermark was made.
std::unique_ptr<ImageWatermark> ReadImageWatermark(WriterInstance& writer, const char* json,
                                                   const unsigned char* bytes, size_t size, int& result) {
    auto watermark = std::make_unique<ImageWatermark>();
    const WatermarkJson read = ReadWatermarkJson(json, writer.Settings().pdfOutputType, *watermark);
    result = ResultOf(read);
    if (read != WatermarkJson::Read)
        return nullptr;
    // Bytes that are not a PNG could never be drawn: every page would fail to get its watermark.
    if (!IsReadablePng(bytes, size)) {
        HostLog::Write("Image watermark refused: the %zu bytes are not a PNG that can be decoded\n", size);
        result = PDF_ERR_IMAGE_LOAD;
        return nullptr;
    }
    // The image is copied, so the host may release its buffer as soon as the export returns.
    watermark->bytes.assign(bytes, bytes + size);
    return watermark;
}

// Clears first and installs last: each return in between, whether an error or PDF_OK, leaves the
// writer without any watermark, and one that is only partly filled in is never installed. The
// caller must have checked that fontName is not null, because it goes into the request untested.
int SetText(WriterInstance& writer, const char* json, const unsigned char* fontBytes, size_t fontSize,
            const char* fontName) {
    ClearWatermark(writer);
    auto watermark = std::make_unique<TextWatermark>();
    // Without content to read there is nothing to set, and the call succeeds as a plain removal of
    // the old watermark.
    const auto content = WatermarkContent(json);
    if (!content)
        return PDF_OK;
    // An empty text draws nothing: as a watermark it would only make every page fail.
    if (content->empty()) {
        HostLog::Write("Text watermark not set: its \"content\" is empty\n");
        return PDF_OK;
    }
    if (const WatermarkJson read = ReadWatermarkJson(json, writer.Settings().pdfOutputType, *watermark);
        read != WatermarkJson::Read)
        return ResultOf(read);
    FontRequest request;
    request.faceName = fontName;
    if (fontBytes && fontSize > 0) {
        request.bytes = fontBytes;
        request.length = fontSize;
    }
    // The font is looked up only after the JSON has been accepted, so refused settings do not
    // reach the font repository.
    watermark->font = FindFont(writer.UsedFonts(), request);
    if (!watermark->font)
        return PDF_ERR_FONT;
    // Dereferences the font, so it has to stay below the null test.
    watermark->fallback = FallbackFinderFor(writer.UsedFonts(), *watermark->font, request);
    writer.SetWatermark(std::move(watermark));
    return PDF_OK;
}

} // namespace

extern "C" {

// Fonts are cached under their name for the writer's life, so font bytes without a name are refused:
// under an empty name, a second watermark's bytes would silently reuse the first one's font.
int SetTextWatermark(PdfWriter* handle, const char* json, const unsigned char* fontBytes, size_t fontSize,
                     const char* fontName) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance& writer = *Writer(handle);
        // These checks come before SetText clears anything: a call refused here keeps the
        // watermark set earlier, while one that fails inside SetText loses it.
        if (!writer.Engine() || !fontName)
            return PDF_ERR_INVALID_ARGUMENT;
        return SetText(writer, json, fontBytes, fontSize, fontName);
    });
}

int SetImageWatermark(PdfWriter* handle, const char* json, const unsigned char* imageBytes, size_t size) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance& writer = *Writer(handle);
        if (!writer.Engine() || !imageBytes)
            return PDF_ERR_INVALID_ARGUMENT;
        // From here the earlier watermark is gone, even if the new image is refused. A null image
        // pointer is caught above and leaves it in place.
        ClearWatermark(writer);
        int result = PDF_OK;
        // A refused image comes back as null, which leaves the writer with no watermark; result
        // carries the reason.
        writer.SetWatermark(ReadImageWatermark(writer, json, imageBytes, size, result));
        return result;
    });
}

int RemoveWatermark(PdfWriter* handle) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    // Needs no engine, unlike the setters, because it only drops what the writer holds.
    ClearWatermark(*Writer(handle));
    return PDF_OK;
}

// Makes a watermark that the host places itself; the writer-wide one is left alone. The result
// pointer is optional. A null writer gives null with PDF_OK, whereas a handle that is not null but
// no live writer gives null with PDF_ERR_INVALID_ARGUMENT.
PdfWatermark* NewImageWatermark(PdfWriter* handle, const char* json, const unsigned char* imageBytes,
                                size_t size, int* result) {
    if (result)
        *result = PDF_OK;
    if (!handle)
        return nullptr;
    // Collected in a local so that the steps inside need no test for a null result pointer; it is
    // copied out once at the end.
    int code = PDF_OK;
    PdfWatermark* made = Guarded<PdfWatermark*>(nullptr, nullptr, [&]() -> PdfWatermark* {
        WriterInstance* writer = Writer(handle);
        if (!writer || !writer->Engine() || !imageBytes) {
            code = PDF_ERR_INVALID_ARGUMENT;
            return nullptr;
        }
        return reinterpret_cast<PdfWatermark*>(
            writer->HeldWatermarks().Hand(ReadImageWatermark(*writer, json, imageBytes, size, code)));
    });
    if (result)
        *result = code;
    return made;
}

// The form is always the given watermark's own: the writer-wide watermark's form would paint another picture.
PdfWatermarkForm* NewWatermarkFormXObject(PdfWriter* handle, PdfWatermark* watermark, int* result) {
    if (result)
        *result = PDF_OK;
    if (!handle || !watermark)
        return nullptr;
    int code = PDF_OK;
    PdfWatermarkForm* made = Guarded<PdfWatermarkForm*>(nullptr, nullptr, [&]() -> PdfWatermarkForm* {
        // Held accepts only a watermark of this very writer, so a non-null answer also vouches for
        // Writer(handle) in the test below.
        Watermark* held = Held(handle, watermark);
        if (!held || !Writer(handle)->Engine()) {
            code = PDF_ERR_INVALID_ARGUMENT;
            return nullptr;
        }
        WriterInstance& writer = *Writer(handle);
        const auto form = MakeWatermarkForm(writer.Engine()->Document(), *held);
        if (!form)
            return nullptr;
        // The form is copied from the local into an object of its own, which the writer holds
        // after this call until FreeWatermarkAndFormXObject gives it up.
        return reinterpret_cast<PdfWatermarkForm*>(
            writer.HeldWatermarkForms().Hand(std::make_unique<WatermarkForm>(*form)));
    });
    if (result)
        *result = code;
    return made;
}

int AddImageWatermarkToPage(PdfWriter* handle, PdfPage* page, PdfWatermark* watermark,
                            PdfWatermarkForm* form) {
    // A missing writer, page or watermark means nothing to paint and counts as success. Handles
    // that are given but are stale, of the wrong kind or of another writer are an error in the
    // next test; only the form may be left out.
    if (!handle || !page || !watermark)
        return PDF_OK;
    if (!Page(handle, page) || !Held(handle, watermark) || (form && !HeldForm(handle, form)))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance& writer = *Writer(handle);
        if (!writer.Engine())
            return PDF_ERR_INVALID_ARGUMENT;
        DocumentContext& document = writer.Engine()->Document();
        Watermark& held = *Held(handle, watermark);
        // Writes the page's media box into the held watermark itself, where it stays after the
        // call until the next page replaces it. It has to come before the form is made and
        // painted, since both steps are given this object.
        held.box = Page(handle, page)->MediaBox();
        // Keeps a form made here alive until the painting returns. It is never handed to the
        // writer's held forms, so the host has nothing to free for it, and each call without a
        // form makes a new one.
        std::optional<WatermarkForm> madeForThisCall;
        if (!form) {
            madeForThisCall = MakeWatermarkForm(document, held);
            if (!madeForThisCall)
                return PDF_ERR_WRITER;
        }
        return PaintWatermark(document, *Page(handle, page), held,
                              form ? *HeldForm(handle, form) : *madeForThisCall);
    });
}

void FreeWatermarkAndFormXObject(PdfWriter* handle, PdfWatermark* watermark, PdfWatermarkForm* form) {
    // The two handles are looked up separately, so one that is refused does not keep the other
    // from being freed. With a null writer each goes back to the writer that owns it; with a
    // writer named, a handle belonging to another one is left alone.
    if (WriterInstance* owner = TakerOf(handle, watermark, HandleKind::Watermark))
        owner->HeldWatermarks().Take(watermark);
    if (WriterInstance* owner = TakerOf(handle, form, HandleKind::WatermarkForm))
        owner->HeldWatermarkForms().Take(form);
}

} // extern "C"
