#pragma once

#include <string>

namespace kpdf {

// "-" in place of a file name: the standard input for an input, the standard output for an output.
inline bool IsStandardStream(const std::string& name) {
    return name == "-";
}

// The name a message gives a file: "standard input" or "standard output" for "-".
std::string InputName(const std::string& name);
std::string OutputName(const std::string& name);

// Why the file cannot be read, in the system's words; empty when it can be (and for "-").
std::string UnreadableReason(const std::string& name);

// All the bytes of a file, or of the standard input for "-"; false with the system's reason otherwise.
bool ReadInput(const std::string& name, std::string& bytes, std::string& reason);

// A usage problem when the standard output is a terminal, which binary output would garble; empty when
// it is not.
std::string TerminalRefused(const std::string& what);

// Writes the bytes (or the file at path) to the standard output and flushes it; false with the system's
// reason otherwise.
bool WriteStandardOutput(const std::string& bytes, std::string& reason);
bool CopyToStandardOutput(const std::string& path, std::string& reason);

} // namespace kpdf
