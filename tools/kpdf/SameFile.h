#pragma once

#include <string>
#include <vector>

namespace kpdf {

// A usage problem when output names one of the inputs too, by whatever spelling, link or hard link (the
// same device and inode): writing it would destroy that input. Empty when it names none of them.
// "-" (the standard streams) is no file: it is never the same as another.
std::string OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs);

// The usage problems of a command's inputs and output that show before anything is read: the standard
// input given twice, a binary output to a terminal, an output that is an input.
std::string InputsAndOutputProblem(const std::vector<std::string>& inputs, const std::string& output);

} // namespace kpdf
