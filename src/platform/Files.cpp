/*
 * Opens a file by passing the path's bytes to fopen unchanged.
 */
#include "platform/Files.h"

namespace kestrel::platform {

FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

} // namespace kestrel::platform
