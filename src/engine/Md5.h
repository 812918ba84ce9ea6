#pragma once

#include <string>

namespace kestrel {

// The 16-byte MD5 digest of the bytes.
std::string Md5(const std::string& bytes);

} // namespace kestrel
