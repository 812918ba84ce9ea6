#pragma once

#include "annotations/AppearanceItem.h"

namespace kestrel {

class UsedFontsRepository;

// The font lookup for the text items of annotation appearances: the document's fonts, else the system's.
AppearanceFontFinder AnnotationFontFinder(UsedFontsRepository& fonts);

} // namespace kestrel
