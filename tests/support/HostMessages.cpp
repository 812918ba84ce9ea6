/*
 * Formats log calls as printf does and appends them to one process-wide list, which grows until a
 * test clears it.
 */
#include "HostMessages.h"

#include <cstdarg>
#include <cstdio>

namespace kpdftest {

std::vector<std::string>& HostMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void RecordHostMessage(const char* format, ...) {
    // Longer messages are cut to 2047 characters.
    char text[2048];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    HostMessages().push_back(text);
}

} // namespace kpdftest
