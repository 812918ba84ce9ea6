/*
 * Writes the bytes to a temporary file, runs the Python rule checker on it and hands back exit
 * code and output, leaving the judgement to the calling test.
 */
#include "ArchivalChecker.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <cstdlib>

namespace archivaltest {

namespace {
const char* const kChecker = KPDF_ARCHIVAL_CHECKER;
// Numbers the kept files 1.pdf, 2.pdf and so on within one process; a new process starts at 1
// again.
int gKept = 0;
} // namespace

Verdict CheckArchival(const std::string& pdfBytes, const std::string& extra) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("checked.pdf");
    kpdftest::WriteFile(path, pdfBytes);
    // A folder named by KPDF_ARCHIVAL_KEEP keeps every checked file, for looking at a failure.
    if (const char* keep = std::getenv("KPDF_ARCHIVAL_KEEP"))
        kpdftest::WriteFile(std::string(keep) + "/" + std::to_string(++gKept) + ".pdf", pdfBytes);
    // extra goes in unquoted so that it can carry several arguments; the two paths are quoted.
    const kpdftest::CommandResult result = kpdftest::Run("/usr/bin/python3 " + kpdftest::Quote(kChecker) +
                                                         " " + extra + " " + kpdftest::Quote(path));
    return {result.exitCode, result.output};
}

} // namespace archivaltest
