/*
 * Cuts ASCII white space off both ends of a word; other spaces, such as a no-break space, stay.
 */
#include "WordText.h"

namespace kestrelocr {

std::string TrimmedWord(const std::string& text) {
    const char* const space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // "  ab " has first 2 and last 3, which gives length 2.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace kestrelocr
