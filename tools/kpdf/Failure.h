#pragma once

#include <string>

namespace kpdf {

// Prints "kpdf: <what>: <code in words>" and gives the exit status of a failure.
int Fail(const std::string& what, int code);
// Prints "kpdf <command>: <message>" (a usage problem) and gives its exit status.
int UsageError(const std::string& command, const std::string& message);

} // namespace kpdf
