#include "platform/Files.h"

#include <sys/stat.h>

namespace kestrel::platform {

FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

bool FileExists(const std::string& utf8Path) {
    struct stat info {};
    return ::stat(utf8Path.c_str(), &info) == 0;
}

} // namespace kestrel::platform
