// Whole files: the length of an input, writing an output in one go.
#pragma once

#include <cstddef>

namespace kpdfr {

// 0 with the length of the file; 4 for a null path, 411 when the file cannot be read (or is not a
// regular file).
int RegularFileSize(const char* path, long long& size);

// 0 when the file holds exactly the bytes; otherwise 805, and the target is as it was (see
// ReplacedFile).
int WriteWholeFile(const char* path, const unsigned char* bytes, size_t length);

} // namespace kpdfr
