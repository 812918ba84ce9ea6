#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kestrel::platform {

// One file on disk, to tell later whether a path still names it.
struct FileIdentity {
    std::string path; // empty: no file
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Removes the regular file at identity.path only while that path still names that very file; whatever
// else stands there (another file, a link, a device, a FIFO) is left alone.
void RemoveFileIfUnchanged(const FileIdentity& identity);

// A file output that changes its target only once it is complete. A regular file, or a path where
// nothing is yet, is written to a temporary file of its own in the same folder, which Commit renames
// over the target: an existing file keeps its mode (and owner, as far as the process may give it), a
// new one gets what fopen would give it. A symbolic link is followed: the file it names is replaced and
// the link stays. A device or FIFO is written in place and never removed.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // False, with nothing created, when the target cannot be written (a folder, a read-only file...).
    bool Open(const std::string& utf8Path);
    FILE* Stream() const { return stream_; }
    // Writes everything out (to the disk, for a file) and puts the file in place. False when any write
    // or one of these steps failed; the temporary file is gone then and the target as it was.
    bool Commit();
    // Ends the output and leaves the target as it was.
    void Discard();
    // The file Commit put in place; an empty path for an output written in place.
    const FileIdentity& Placed() const { return placed_; }

private:
    bool OpenInPlace(const std::string& path);
    bool OpenBeside(const std::string& target);

    FILE* stream_ = nullptr;
    std::string target_;
    FileIdentity temporary_; // an empty path when written in place
    FileIdentity placed_;
};

} // namespace kestrel::platform
