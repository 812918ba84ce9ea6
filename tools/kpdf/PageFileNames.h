#pragma once

#include <string>

namespace kpdf {

// The pattern with its page number in place: "%d" or "%0Nd" becomes the number, "%%" a percent sign;
// the pattern is never used as a format string. The library names the page files of a pattern alike.
std::string PathForPage(const std::string& pattern, int pageNumber);

} // namespace kpdf
