#pragma once

namespace kestrel {

// A combining mark: it sits on the character before it.
bool IsCombiningMark(char32_t c);
// A character that only acts on its neighbours (joiners, bidirectional controls, variation selectors);
// the shaper hides it when the font has no glyph for it.
bool IsDefaultIgnorable(char32_t c);
// A space between words (the Unicode space separators).
bool IsSpaceSeparator(char32_t c);

} // namespace kestrel
