#pragma once

#include <string>

namespace kpdf {

// Why a file cannot be written at path, in the system's words ("No such file or directory" for a
// missing folder); empty when nothing about the path itself stands in the way (a full disk, say).
std::string OutputProblem(const std::string& path);

} // namespace kpdf
