#pragma once

#include <string>

namespace kpdf {

// The whole file; false when it cannot be read.
bool ReadBytes(const std::string& path, std::string& bytes);

} // namespace kpdf
