/*
 * Runs command-line PDF tools through the shell and turns what they print into a report, where an
 * empty string means that they had nothing to say. The checks on bytes in memory write them to a
 * temporary folder first, which is gone again when the check returns.
 */
#include "PdfCheck.h"

#include "TempFolder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kpdftest {

// A tool that is not installed makes the shell exit with 127, so it counts as a failure. The code
// stays -1 when the pipe cannot be opened or the shell does not exit normally.
CommandResult Run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    // A quote inside the text closes the quoted part, adds an escaped quote and opens a new part:
    // a'b becomes 'a'\''b'.
    for (char character : text)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

namespace {

std::string QpdfProblems(const std::string& path) {
    const CommandResult qpdf = Run("qpdf --check --stream-data=uncompress " + Quote(path));
    if (qpdf.exitCode != 0 || qpdf.output.find("WARNING") != std::string::npos)
        return "qpdf --check (exit " + std::to_string(qpdf.exitCode) + "):\n" + qpdf.output;
    return {};
}

} // namespace

std::string CheckPdf(const std::string& path) {
    // The three tools run even when an earlier one complains, so the reports add up.
    std::string problems = QpdfProblems(path);
    const CommandResult pdfinfo = Run("pdfinfo " + Quote(path));
    if (pdfinfo.exitCode != 0 || pdfinfo.output.find("Syntax Error") != std::string::npos)
        problems += "pdfinfo (exit " + std::to_string(pdfinfo.exitCode) + "):\n" + pdfinfo.output;
    const CommandResult mutool = Run("mutool info " + Quote(path));
    // The text is searched too, so a warning counts even with exit code 0.
    if (mutool.exitCode != 0 || mutool.output.find("error") != std::string::npos ||
        mutool.output.find("warning") != std::string::npos)
        problems += "mutool info (exit " + std::to_string(mutool.exitCode) + "):\n" + mutool.output;
    return problems;
}

std::string CheckPdfBytes(const std::string& bytes) {
    TempFolder folder;
    const std::string path = folder.Path("checked.pdf");
    WriteFile(path, bytes);
    return CheckPdf(path);
}

std::string CheckPdfStructureBytes(const std::string& bytes) {
    TempFolder folder;
    const std::string path = folder.Path("checked.pdf");
    WriteFile(path, bytes);
    return QpdfProblems(path);
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string QpdfJson(const std::string& path) {
    // Stream data is left out of this JSON; StreamData fetches it for one object.
    return Run("qpdf --json=2 --json-stream-data=none " + Quote(path)).output;
}

std::string StreamData(const std::string& path, int id) {
    return Run("qpdf --show-object=" + std::to_string(id) + " --filtered-stream-data " + Quote(path)).output;
}

} // namespace kpdftest
