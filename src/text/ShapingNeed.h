#pragma once

#include <vector>

namespace kestrel {

// Whether a text needs the shaper to look right: characters written right to left (or bidirectional
// controls), combining marks and joiners, or a script whose letters change with their neighbours
// (Arabic, the Indic scripts, Thai...). Latin, Greek, Cyrillic, CJK and the like set one glyph per
// character as they come.
bool NeedsShaping(const std::vector<char32_t>& text);

} // namespace kestrel
