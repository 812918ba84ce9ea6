#pragma once

#include <cstdio>
#include <string>

namespace kpdf {

// An output file that changes its target only once it is complete, as the library's outputs do: a
// regular file (or a new one) is written beside the target under a temporary name of its own and renamed
// over it by Commit, keeping an existing file's mode; a symbolic link is followed to the file it names;
// a device or FIFO (/dev/stdout into a pipe) is written in place and never removed.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile() { Discard(); }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    bool Open(const std::string& path);
    std::FILE* File() const { return file_; }
    // Writes everything out and puts the file in place; false, with the target as it was, when a write
    // or one of these steps failed.
    bool Commit();
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_; // empty when written in place
};

// Writes the bytes to the file at path through a ReplacedFile.
bool SaveFile(const std::string& path, const void* bytes, size_t length);

} // namespace kpdf
