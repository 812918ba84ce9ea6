/*
 * Puts a page number into an output pattern in one pass from left to right; whatever is not a
 * complete placeholder is copied as it stands.
 */
#include "PageFileNames.h"

#include <cctype>

namespace kpdf {

std::string PathForPage(const std::string& pattern, int pageNumber) {
    std::string path;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            path += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            path += '%';
            ++i;
            continue;
        }
        size_t at = i + 1;
        int width = 0;
        // For "%03d" the width is 3 and at moves to the d: page 7 gives 007, page 1234 keeps its
        // four digits.
        if (pattern[at] == '0' && at + 2 < pattern.size() &&
            std::isdigit(static_cast<unsigned char>(pattern[at + 1]))) {
            width = pattern[at + 1] - '0';
            at += 2;
        }
        // Copies just the percent sign and goes on behind it, so "%5d" stays "%5d".
        if (pattern[at] != 'd') {
            path += pattern[i];
            continue;
        }
        std::string number = std::to_string(pageNumber);
        if (static_cast<int>(number.size()) < width)
            number.insert(0, static_cast<size_t>(width) - number.size(), '0');
        path += number;
        i = at;
    }
    return path;
}

} // namespace kpdf
