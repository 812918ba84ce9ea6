#include "OutputProblem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kpdf {

std::string OutputProblem(const std::string& path) {
    struct stat found {};
    const bool exists = ::stat(path.c_str(), &found) == 0;
    if (exists && S_ISDIR(found.st_mode))
        return std::strerror(EISDIR);
    // A file is written beside its target and renamed over it: the folder must take a new name.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(parent.st_mode))
        return std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return {};
}

} // namespace kpdf
