/*
 * Measures an input by opening it and seeking to its end, and writes an output through
 * ReplacedFile, with Commit as the last step.
 */
#include "FileBytes.h"

#include "ReaderCodes.h"
#include "ReplacedFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace kpdfr {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A folder opens for reading too; only a regular file holds a PDF.
bool IsRegularFile(std::FILE* file) {
    struct stat status {};
    // Asks about the open handle, not the path, so the file checked is the one measured.
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

long FileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = std::ftell(file);
    // A failed ftell gives -1 as well, which passes through as the failure value.
    return std::fseek(file, 0, SEEK_SET) == 0 ? length : -1;
}

} // namespace

int RegularFileSize(const char* path, long long& size) {
    if (path == nullptr) {
        return kInvalidArgument;
    }
    FileHandle file(std::fopen(path, "rb"));
    if (!file || !IsRegularFile(file.get())) {
        return kFileOpen;
    }
    long length = FileLength(file.get());
    if (length < 0) {
        return kFileOpen;
    }
    size = length;
    return kOk;
}

int WriteWholeFile(const char* path, const unsigned char* bytes, size_t length) {
    if (path == nullptr) {
        return kInvalidArgument;
    }
    ReplacedFile file;
    if (!file.Open(path)) {
        return kOutputFailed;
    }
    // With length 0 fwrite is not called, so bytes may be null; a short write skips Commit.
    bool written = length == 0 || std::fwrite(bytes, 1, length, file.file()) == length;
    return written && file.Commit() ? kOk : kOutputFailed;
}

} // namespace kpdfr
