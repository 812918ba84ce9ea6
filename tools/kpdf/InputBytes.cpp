/*
 * Reads a whole file unchanged into a string, which keeps its old contents when opening fails.
 */
#include "InputBytes.h"

#include <fstream>
#include <iterator>

namespace kpdf {

bool ReadBytes(const std::string& path, std::string& bytes) {
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    return true;
}

} // namespace kpdf
