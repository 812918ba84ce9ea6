#pragma once

#include <string>

namespace kpdf {

// Prints "kpdf: <what>: <code in words>", then ": <detail>" when there is one, and gives the exit status
// of a failure.
int Fail(const std::string& what, int code, const std::string& detail = {});
// Prints "kpdf <command>: <message>" (a usage problem) and gives its exit status.
int UsageError(const std::string& command, const std::string& message);

} // namespace kpdf
