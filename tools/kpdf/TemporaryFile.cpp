/*
 * Keeps a uniquely named file on disk for as long as its object lives. The path is set only once
 * mkstemp has made the file, so an empty path marks failure for both Fill and the destructor.
 */
#include "TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace kpdf {

TemporaryFile::TemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/kpdf-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        reason_ = pattern + ": " + std::strerror(errno);
        return;
    }
    ::close(descriptor);
    path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool TemporaryFile::Fill(const std::string& bytes) {
    errno = 0;
    std::FILE* file = path_.empty() ? nullptr : std::fopen(path_.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // own failure counts too, as it flushes the last bytes.
    written = file && std::fclose(file) == 0 && written;
    if (!written)
        reason_ = path_ + ": " + std::strerror(errno ? errno : EIO);
    return written;
}

} // namespace kpdf
