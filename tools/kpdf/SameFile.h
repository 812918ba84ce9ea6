#pragma once

#include <string>
#include <vector>

namespace kpdf {

// A usage problem when output names one of the inputs too, by whatever spelling, link or hard link (the
// same device and inode): writing it would destroy that input. Empty when it names none of them.
std::string OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs);

} // namespace kpdf
