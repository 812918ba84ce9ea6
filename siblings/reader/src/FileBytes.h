// Whole files: reading an input into memory, writing an output in one go.
#pragma once

#include <cstddef>
#include <vector>

namespace kpdfr {

// 0 with the bytes; 4 for a null path, 411 when the file cannot be read (or is not a regular file), 1
// when it does not fit.
int ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

// 0 when the file holds exactly the bytes; otherwise 805, and the target is as it was (see
// ReplacedFile).
int WriteWholeFile(const char* path, const unsigned char* bytes, size_t length);

} // namespace kpdfr
