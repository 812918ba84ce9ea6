/*
 * Prints the two kinds of error line to standard error and returns the status to exit with, 1 for
 * a failed operation and 2 for wrong usage.
 */
#include "Failure.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstdio>

namespace kpdf {

int Fail(const std::string& what, int code, const std::string& detail) {
    std::fprintf(stderr, "kpdf: %s: %s (%d)%s%s\n", what.c_str(), PdfResultText(code), code,
                 detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

int UsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "kpdf %s: %s (see kpdf %s --help)\n", command.c_str(), message.c_str(),
                 command.c_str());
    return 2;
}

} // namespace kpdf
