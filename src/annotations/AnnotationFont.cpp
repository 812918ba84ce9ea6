#include "annotations/AnnotationFont.h"

#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"

namespace kestrel {

// Text items name fonts without bytes: the writer's cache or the system fonts answer them.
AppearanceFontFinder AnnotationFontFinder(UsedFontsRepository& fonts) {
    return [&fonts](const AppearanceFontRequest& item) -> IUsedFont* {
        FontRequest request;
        request.name = item.name;
        request.bold = item.bold;
        request.italic = item.italic;
        request.charSet = item.charSet;
        request.pitchAndFamily = item.pitchFamily;
        return FindFont(fonts, request);
    };
}

} // namespace kestrel
