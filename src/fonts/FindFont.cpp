#include "fonts/FindFont.h"

#include "fonts/UsedFontsRepository.h"
#include "platform/SystemFonts.h"

namespace kestrel {

PDFUsedFont* FindFont(UsedFontsRepository& fonts, const FontRequest& request) {
    if (PDFUsedFont* font = fonts.GetFontForFile(request.bytes, request.length, request.name, 0))
        return font;
    SystemFontRequest system;
    system.faceName = request.name;
    system.bold = request.bold;
    system.italic = request.italic;
    system.charSet = request.charSet;
    system.pitchAndFamily = request.pitchAndFamily;
    return fonts.GetSystemFont(system);
}

} // namespace kestrel
