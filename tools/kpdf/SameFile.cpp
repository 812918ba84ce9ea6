#include "SameFile.h"

#include <filesystem>

namespace kpdf {

std::string OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code missing; // an output that does not exist yet is no input
        if (std::filesystem::equivalent(output, input, missing))
            return "the output " + output + " is the input " + input + ": choose another output";
    }
    return {};
}

} // namespace kpdf
