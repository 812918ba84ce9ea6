// File names of rendered pages: a pattern with one page-number field, and the format its
// extension names.
#pragma once

#include <string>

namespace kpdfr {

enum class ImageFileFormat { Png, Jpeg, Tiff };

class OutputPattern {
public:
    // False unless the pattern holds exactly one "%d" or "%0Nd" (N 1..9), with "%%" for a percent
    // sign and no other conversions, and ends in a known extension. The pattern is never handed
    // to printf: a host's text must not be able to read the stack.
    bool Parse(const char* pattern);

    std::string FileName(int pageNumber) const;
    ImageFileFormat format() const { return format_; }

private:
    std::string prefix_;
    std::string suffix_;
    int width_ = 0;
    ImageFileFormat format_ = ImageFileFormat::Png;
};

} // namespace kpdfr
