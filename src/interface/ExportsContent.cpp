// Exports that draw text and paths and register fonts.
#include "base/JsonText.h"
#include "content/ItemDrawing.h"
#include "content/TextDrawing.h"
#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"
#include "interface/ExportGuard.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

extern "C" {

int AddTextToPage(PdfWriter* handle, PdfPage* page, const char* textJson, const unsigned char* fontBytes,
                  size_t fontSize, const char* fontName) {
    // A page passes only when the registry names this writer as its owner, which is why
    // Writer(handle) is used below without a null test of its own.
    if (!Page(handle, page))
        return PDF_ERR_INVALID_ARGUMENT;
    // Fonts are cached by name: bytes without a name could only be cached under one shared empty name,
    // and every later nameless font would silently be the first one.
    if (!fontName)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        // A null text is parsed as an empty one. Unlike the annotation export, a text that does
        // not parse is an error for the host here.
        const auto item = json::Parse(textJson ? textJson : "");
        if (!item || !writer->Engine())
            return PDF_ERR_INVALID_ARGUMENT;
        auto style = ReadDrawingStyle(*item, DrawingStyle::Kind::Text, writer->Settings().pdfOutputType);
        if (!style)
            return PDF_ERR_INVALID_ARGUMENT;
        FontRequest request;
        request.faceName = fontName;
        // Bytes go into the request only when there is both a pointer and a length; otherwise the
        // font is looked for by its name alone.
        if (fontBytes && fontSize > 0) {
            request.bytes = fontBytes;
            request.length = fontSize;
        }
        UsedFontsRepository& fonts = writer->UsedFonts();
        PDFUsedFont* font = FindFont(fonts, request);
        if (!font)
            return PDF_ERR_FONT;
        style->font = font;
        // The fallback finder is built from the font just found and the same request, so it has to
        // follow the null test on font.
        style->fallback = FallbackFinderFor(fonts, *font, request);
        return DrawText(writer->Engine()->Document(), *Page(handle, page), *style);
    });
}

// Takes the same route as AddTextToPage without the font steps: parse, read the style as a path,
// draw. Nothing is added to the style after reading, so it stays const.
int AddPathToPage(PdfWriter* handle, PdfPage* page, const char* pathJson) {
    if (!Page(handle, page))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        const auto item = json::Parse(pathJson ? pathJson : "");
        if (!item || !writer->Engine())
            return PDF_ERR_INVALID_ARGUMENT;
        const auto style =
            ReadDrawingStyle(*item, DrawingStyle::Kind::Path, writer->Settings().pdfOutputType);
        if (!style)
            return PDF_ERR_INVALID_ARGUMENT;
        return DrawPath(writer->Engine()->Document(), *Page(handle, page), *style);
    });
}

int RegisterFontFromFileStream(PdfWriter* handle, const unsigned char* fontBytes, size_t fontSize,
                               const char* fontName) {
    if (!Writer(handle) || !fontBytes || !fontName)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        if (!writer->Engine())
            return PDF_ERR_INVALID_ARGUMENT;
        // Puts the font into the same per-writer repository that AddTextToPage searches, without
        // drawing anything. Failure is reported as PDF_ERR_WRITER, not as the PDF_ERR_FONT that
        // AddTextToPage gives for a font it cannot find.
        PDFUsedFont* font = writer->UsedFonts().GetFontForFile(fontBytes, fontSize, fontName, 0);
        return font ? PDF_OK : PDF_ERR_WRITER;
    });
}

} // extern "C"
