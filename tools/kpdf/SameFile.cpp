/*
 * Finds clashes among a command's file names before anything is read, giving a message for the
 * first one found and an empty string for none. The path comparison runs last and only for a named
 * output.
 */
#include "SameFile.h"

#include "StandardStreams.h"

#include <algorithm>
#include <filesystem>

namespace kpdf {

std::string OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs) {
    if (IsStandardStream(output))
        return {};
    for (const std::string& input : inputs) {
        std::error_code missing; // an output that does not exist yet is no input
        // The error code overload returns false instead of throwing when the comparison fails, so
        // such an input is passed over.
        if (!IsStandardStream(input) && std::filesystem::equivalent(output, input, missing))
            return "the output " + output + " is the input " + input + ": choose another output";
    }
    return {};
}

std::string InputsAndOutputProblem(const std::vector<std::string>& inputs, const std::string& output) {
    if (std::count_if(inputs.begin(), inputs.end(), IsStandardStream) > 1)
        return "the standard input (-) can be read only once";
    if (IsStandardStream(output))
        return TerminalRefused("the PDF");
    return OutputIsAnInput(output, inputs);
}

} // namespace kpdf
