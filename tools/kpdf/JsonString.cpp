/*
 * Builds the quoted text byte by byte; bytes from 0x80 up pass through unchanged, so UTF-8 text
 * stays UTF-8.
 */
#include "JsonString.h"

#include <cstdio>

namespace kpdf {

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

} // namespace kpdf
