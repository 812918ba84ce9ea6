#include "annotations/AnnotationFont.h"

#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"

namespace kestrel {

// Text items name fonts without bytes: the writer's cache or the system fonts answer them.
AppearanceFontFinder AnnotationFontFinder(UsedFontsRepository& fonts) {
    return [&fonts](const SystemFontRequest& item, DrawingStyle& style) {
        PDFUsedFont* font = FindFont(fonts, FontRequest{item});
        style.font = font;
        if (font)
            style.fallback = FallbackFinderFor(fonts, *font, item);
    };
}

} // namespace kestrel
