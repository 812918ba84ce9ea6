#pragma once

#include <cstdio>
#include <string>

namespace kestrel::platform {

// Opens a UTF-8 path with an fopen mode ("wb", "ab", "rb"); null when it cannot be opened.
FILE* OpenFile(const std::string& utf8Path, const char* mode);

} // namespace kestrel::platform
