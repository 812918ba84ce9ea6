#pragma once

#include <string>

namespace kpdf {

// The text as a JSON string, quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);

} // namespace kpdf
