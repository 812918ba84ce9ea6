#pragma once

#include <string>

namespace kpdf {

// A result code of the library in words, with its number: "the file cannot be opened (411)".
std::string ResultWords(int code);

} // namespace kpdf
