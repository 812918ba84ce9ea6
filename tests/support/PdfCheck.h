#pragma once

#include <string>

namespace kpdftest {

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Runs a shell command and collects what it prints.
CommandResult Run(const std::string& command);
std::string Quote(const std::string& text);

// Every PDF the tests write must pass qpdf --check without warnings (its streams decoded) and be read
// by pdfinfo and mutool. Returns an empty text when it does, else what the tools said.
std::string CheckPdf(const std::string& path);
// The same for bytes held in memory (written to a temporary file).
std::string CheckPdfBytes(const std::string& bytes);
// qpdf --check alone, for documents without pages (poppler and MuPDF refuse those to open at all).
std::string CheckPdfStructureBytes(const std::string& bytes);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The objects of the file as qpdf's JSON (version 2, decoded stream data included).
std::string QpdfJson(const std::string& path);
// The decoded data of object number id.
std::string StreamData(const std::string& path, int id);

} // namespace kpdftest
