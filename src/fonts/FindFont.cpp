/*
 * Finds the font for a request, and builds the function that later finds substitutes for single
 * characters.
 */
#include "fonts/FindFont.h"

#include "fonts/UsedFontsRepository.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kestrel {

PDFUsedFont* FindFont(UsedFontsRepository& fonts, const FontRequest& request) {
    if (PDFUsedFont* font = fonts.GetFontForFile(request.bytes, request.length, request.faceName, 0))
        return font;
    return fonts.GetSystemFont(request);
}

FallbackFinder FallbackFinderFor(UsedFontsRepository& fonts, const PDFUsedFont& font,
                                 const SystemFontRequest& request) {
    // Starting from a copy keeps the request's other fields; its face name also stays when the
    // face has no family name.
    SystemFontRequest fallback = request;
    const FontFace& face = font.Face();
    if (!face.FamilyName().empty())
        fallback.faceName = face.FamilyName();
    fallback.bold = (face.Handle()->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    fallback.italic = (face.Handle()->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The request is captured by value, so the finder does not depend on the lifetime of font or
    // request.
    return [&fonts, fallback](char32_t c) { return fonts.GetFallbackFont(fallback, c); };
}

} // namespace kestrel
