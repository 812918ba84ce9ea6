/*
 * Checks, repairs and decodes UTF-8 with the utf8cpp library; DecodeUtf8 repairs first because the
 * unchecked decoder needs valid input.
 */
#include "base/Utf8Text.h"

#include <utf8.h>

#include <iterator>

namespace kestrel {

bool IsValidUtf8(std::string_view text) {
    return utf8::is_valid(text.begin(), text.end());
}

std::string RepairUtf8(std::string_view text) {
    if (IsValidUtf8(text))
        return std::string(text);
    std::string repaired;
    // The two spare bytes cover one bad byte growing into the three-byte U+FFFD.
    repaired.reserve(text.size() + 2);
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    return repaired;
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    const std::string valid = RepairUtf8(text);
    std::vector<char32_t> codePoints;
    codePoints.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(codePoints));
    return codePoints;
}

} // namespace kestrel
