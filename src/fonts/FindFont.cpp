#include "fonts/FindFont.h"

#include "fonts/UsedFontsRepository.h"

namespace kestrel {

PDFUsedFont* FindFont(UsedFontsRepository& fonts, const FontRequest& request) {
    if (PDFUsedFont* font = fonts.GetFontForFile(request.bytes, request.length, request.faceName, 0))
        return font;
    return fonts.GetSystemFont(request);
}

} // namespace kestrel
