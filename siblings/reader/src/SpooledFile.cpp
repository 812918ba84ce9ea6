/*
 * Keeps output in an unlinked temporary file behind a stdio stream and hands it back as a
 * read-only mapping. Open has to succeed before anything is written, and Map belongs after the
 * last write, since it fixes the length that is mapped. With the name already gone, the disk space
 * is freed once the destructor has released both mapping and stream.
 */
#include "SpooledFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kpdfr {

SpooledFile::~SpooledFile() {
    if (mapping_ != nullptr) {
        munmap(mapping_, length_);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

namespace {

// A new file in folder, already removed from it; -1 when none can be made there.
int UnlinkedFile(const std::string& folder) {
    std::string path = folder + "/kestrelpdfr-XXXXXX";
    int descriptor = mkstemp(&path[0]);
    if (descriptor >= 0) {
        unlink(path.c_str());
    }
    return descriptor;
}

} // namespace

bool SpooledFile::Open() {
    const char* folder = std::getenv("TMPDIR");
    int descriptor = folder != nullptr && *folder != 0 ? UnlinkedFile(folder) : -1;
    if (descriptor < 0) {
        descriptor = UnlinkedFile("/tmp");
    }
    if (descriptor < 0) {
        return false;
    }
    // On success the stream owns the descriptor and fclose closes it; only on failure is it still
    // ours to close.
    file_ = fdopen(descriptor, "w+b");
    if (file_ == nullptr) {
        close(descriptor);
        return false;
    }
    return true;
}

bool SpooledFile::Map(const unsigned char*& bytes, size_t& length) {
    struct stat status {};
    // Without the flush, st_size would miss bytes still in stdio's buffer; ferror reports a write
    // that failed earlier.
    if (file_ == nullptr || std::fflush(file_) != 0 || std::ferror(file_) != 0 ||
        fstat(fileno(file_), &status) != 0) {
        return false;
    }
    length_ = static_cast<size_t>(status.st_size);
    length = length_;
    bytes = nullptr;
    // mmap refuses a length of 0, so an empty file succeeds here with null bytes.
    if (length_ == 0) {
        return true;
    }
    void* mapping = mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fileno(file_), 0);
    if (mapping == MAP_FAILED) {
        return false;
    }
    mapping_ = mapping;
    bytes = static_cast<const unsigned char*>(mapping);
    return true;
}

} // namespace kpdfr
