#pragma once

#include <string>

namespace kpdf {

// A new empty file of kpdf's own in the temporary folder ($TMPDIR, else /tmp), removed with the object:
// the library reads and writes files by path, and standard input and output have none.
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Empty when no file could be made; Reason() then says why.
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }
    // Replaces what the file holds; false with Reason() set when that failed.
    bool Fill(const std::string& bytes);

private:
    std::string path_;
    std::string reason_;
};

} // namespace kpdf
