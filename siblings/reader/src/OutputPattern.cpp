/*
 * Splits a file name pattern around its one page-number field and later joins the two halves
 * around a page's number. Parse fills the prefix, suffix, width and format, so FileName and
 * format() mean something only once it has returned true.
 */
#include "OutputPattern.h"

#include <cctype>
#include <cstring>

namespace kpdfr {
namespace {

struct Extension {
    const char* text;
    ImageFileFormat format;
};

constexpr Extension kExtensions[] = {
    {".png", ImageFileFormat::Png},  {".jpg", ImageFileFormat::Jpeg},  {".jpeg", ImageFileFormat::Jpeg},
    {".tif", ImageFileFormat::Tiff}, {".tiff", ImageFileFormat::Tiff},
};

bool EndsWithIgnoringCase(const std::string& text, const char* ending) {
    size_t length = std::strlen(ending);
    if (text.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != ending[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool OutputPattern::Parse(const char* pattern) {
    if (pattern == nullptr) {
        return false;
    }
    std::string* target = &prefix_;
    bool seenField = false;
    for (const char* at = pattern; *at != 0; ++at) {
        if (*at != '%') {
            target->push_back(*at);
            continue;
        }
        ++at;
        if (*at == '%') {
            target->push_back('%');
            continue;
        }
        // The character after a '0' is at worst the terminating null, so looking one ahead stays
        // inside the string.
        if (*at == '0' && at[1] >= '1' && at[1] <= '9') {
            width_ = at[1] - '0';
            at += 2;
        }
        // A lone '%' at the end of the pattern is refused here on the terminating null, before the
        // loop could step past it.
        if (*at != 'd' || seenField) {
            return false;
        }
        seenField = true;
        target = &suffix_;
    }
    if (!seenField) {
        return false;
    }
    for (const Extension& extension : kExtensions) {
        if (EndsWithIgnoringCase(suffix_, extension.text)) {
            format_ = extension.format;
            return true;
        }
    }
    return false;
}

// The width is a minimum: with "page%03d.png", page 7 gives "page007.png" and page 1234 gives
// "page1234.png".
std::string OutputPattern::FileName(int pageNumber) const {
    std::string number = std::to_string(pageNumber);
    if (number.size() < static_cast<size_t>(width_)) {
        number.insert(0, static_cast<size_t>(width_) - number.size(), '0');
    }
    return prefix_ + number + suffix_;
}

} // namespace kpdfr
