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

bool SpooledFile::Open() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != 0 ? folder : "/tmp";
    path += "/kestrelpdfr-XXXXXX";
    int descriptor = mkstemp(&path[0]);
    if (descriptor < 0) {
        return false;
    }
    unlink(path.c_str());
    file_ = fdopen(descriptor, "w+b");
    if (file_ == nullptr) {
        close(descriptor);
        return false;
    }
    return true;
}

bool SpooledFile::Map(const unsigned char*& bytes, size_t& length) {
    struct stat status {};
    if (file_ == nullptr || std::fflush(file_) != 0 || std::ferror(file_) != 0 ||
        fstat(fileno(file_), &status) != 0) {
        return false;
    }
    length_ = static_cast<size_t>(status.st_size);
    length = length_;
    bytes = nullptr;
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
