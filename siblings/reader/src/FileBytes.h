// Reading a whole input file into memory.
#pragma once

#include <vector>

namespace kpdfr {

// 0 with the bytes; 4 for a null path, 411 when the file cannot be read, 1 when it does not fit.
int ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

} // namespace kpdfr
