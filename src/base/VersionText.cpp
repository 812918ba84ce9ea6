/*
 * Turns a version text into tenths, "1.7" into 17, by scanning blanks, digits, an optional
 * fraction and blanks up to the end.
 */
#include "base/VersionText.h"

#include <cctype>

namespace kestrel {

std::optional<int> VersionFromText(const std::string& text) {
    // Exact decimal arithmetic: "1.45" is 14, never 14.4999... rounded the wrong way.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const size_t integerStart = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    const std::string integerPart = text.substr(integerStart, at - integerStart);
    int tenths = 0;
    bool haveFraction = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t fractionStart = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        haveFraction = at > fractionStart;
        if (haveFraction)
            tenths = text[fractionStart] - '0';
    }
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // Refuses leftovers ("1.7a", "-1"), text without a digit (".") and more than six integer
    // digits, which keeps the result at or below 9999999 and within an int. A missing side counts
    // as zero: "1." gives 10 and ".5" gives 5.
    if (at != text.size() || (integerPart.empty() && !haveFraction) || integerPart.size() > 6)
        return std::nullopt;
    const int integer = integerPart.empty() ? 0 : std::stoi(integerPart);
    return integer * 10 + tenths;
}

} // namespace kestrel
