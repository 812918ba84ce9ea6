#pragma once

#include "annotations/AppearanceItem.h"

namespace kestrel {

class WriterInstance;

// The font lookup of the writer for the text items of annotation appearances.
AppearanceFontFinder AnnotationFontFinder(WriterInstance& writer);

} // namespace kestrel
