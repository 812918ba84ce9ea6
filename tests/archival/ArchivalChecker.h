// The PDF/A rule checker of this folder (pdfa_check.py), run on bytes.
#pragma once

#include <string>

namespace archivaltest {

// What a rule checker or reader said; empty when it accepted the file.
struct Verdict {
    int exitCode = -1;
    std::string output;
};

// The checker of tests/archival/pdfa_check.py on the bytes; extra adds arguments (--part, --level).
Verdict CheckArchival(const std::string& pdfBytes, const std::string& extra = "");

} // namespace archivaltest
