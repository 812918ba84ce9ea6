// A temporary file that is written and then read back as one block of memory.
//
// A whole PDF handed to a writer at once would otherwise be built in memory next to the document it is
// written from; spooled, the document can be dropped before the file's bytes are read.
#pragma once

#include <cstddef>
#include <cstdio>

namespace kpdfr {

class SpooledFile {
public:
    SpooledFile() = default;
    ~SpooledFile();
    SpooledFile(const SpooledFile&) = delete;
    SpooledFile& operator=(const SpooledFile&) = delete;

    // A new file in $TMPDIR (or /tmp, also when none can be made there) that no other process sees: it
    // is removed from its folder at once. False when none can be made.
    bool Open();
    std::FILE* file() const { return file_; }
    // Everything written, mapped; false when a write failed or the file cannot be mapped. The bytes stay
    // valid until this object goes. An empty file maps to no bytes.
    bool Map(const unsigned char*& bytes, size_t& length);

private:
    std::FILE* file_ = nullptr;
    void* mapping_ = nullptr;
    size_t length_ = 0;
};

} // namespace kpdfr
