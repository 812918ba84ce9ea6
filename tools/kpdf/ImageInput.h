#pragma once

#include <string>

namespace kpdf {

// An image input of kpdf images: its name, and the bytes when they were read (always for the standard
// input).
struct Input {
    std::string name;
    std::string bytes;
    bool read = false;
};

} // namespace kpdf
