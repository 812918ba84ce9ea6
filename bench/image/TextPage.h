#pragma once

#include <cstdint>
#include <vector>

namespace kimgbench {

// A 300 dpi A4 page of printed text as a packed 1-bit DIB (white first in its table). Rendered by
// Ghostscript when it is installed, otherwise drawn from synthetic glyphs.
struct TextPage {
    std::vector<uint8_t> dib;
    bool rendered = false;
};

TextPage makeTextPage();

} // namespace kimgbench
