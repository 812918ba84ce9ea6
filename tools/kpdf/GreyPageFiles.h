#pragma once

#include <string>

namespace kpdf {

// Renders one page (0-based) in grey and writes it to the file the pattern names for it; the pattern's
// extension chooses PNG, JPEG (at quality) or TIFF, each file carrying the dpi as the library's colour
// files do. libtiff's warnings are printed unless quiet. Returns a library result code.
int WriteGreyPage(const std::string& pdf, int pageIndex, int dpi, const std::string& pattern, int quality,
                  const char* password, bool quiet);

} // namespace kpdf
