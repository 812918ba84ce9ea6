#include "annotations/AnnotationFont.h"

#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"

namespace kestrel {

// Text items name fonts without bytes: the writer's cache or the system fonts answer them.
AppearanceFontFinder AnnotationFontFinder(UsedFontsRepository& fonts) {
    return
        [&fonts](const SystemFontRequest& item) -> IUsedFont* { return FindFont(fonts, FontRequest{item}); };
}

} // namespace kestrel
