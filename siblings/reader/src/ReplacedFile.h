// A file output that changes its target only once it is complete.
#pragma once

#include <cstdio>
#include <string>

namespace kpdfr {

// A regular file, or a path where nothing is yet, is written to a new temporary file in the same
// folder that Commit renames over the target (keeping an existing file's mode and, where the process
// may, its owner; a new file gets what fopen would give it). A symbolic link is followed: the file it
// names is replaced, the link stays. A device or FIFO is written in place and never removed. Anything
// not committed leaves the target as it was.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile() { Discard(); }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // False, with nothing created, when the target cannot be written.
    bool Open(const char* path);
    // The open file; libtiff may also write through a duplicate of its descriptor.
    std::FILE* file() const { return file_; }
    // Writes everything out (a file to the disk) and puts it in place; false when a write or any of
    // these steps failed, the target then being as it was.
    bool Commit();
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_; // empty when written in place
};

} // namespace kpdfr
