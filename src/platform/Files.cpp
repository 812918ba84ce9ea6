#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::platform {

FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

bool FileExists(const std::string& utf8Path) {
    struct stat info {};
    return ::stat(utf8Path.c_str(), &info) == 0;
}

void DeleteFileForced(const std::string& utf8Path) {
    if (utf8Path.empty())
        return;
    struct stat info {};
    if (::stat(utf8Path.c_str(), &info) == 0)
        ::chmod(utf8Path.c_str(), info.st_mode | S_IWUSR);
    ::unlink(utf8Path.c_str());
}

} // namespace kestrel::platform
