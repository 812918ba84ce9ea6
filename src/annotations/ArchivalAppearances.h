#pragma once

#include "annotations/AnnotationRecord.h"

namespace kestrel {

// Archival output needs a normal appearance for every annotation but Link and Popup. These are the
// drawings of the subtypes that have no default one: a Stamp's framed box, a FreeText's frame and its
// contents in the font and colour of its default appearance string, a Caret's symbol. Nothing happens
// for other subtypes or when a normal appearance exists.
void BuildArchivalAppearance(AnnotationRecord& record, const AppearanceFontFinder& findFont);

} // namespace kestrel
