/*
 * Formats the library's log messages and keeps the latest ones in a thread-local list, which
 * TakeLogLines swaps out and ClearLogLines empties. No lock is needed, because a thread reaches
 * just its own list.
 */
#include "LogLines.h"

#include <cstdarg>
#include <cstdio>

namespace kpdfpy {

namespace {

// A long page loop logs a line per page; only the last ones matter to an error.
constexpr size_t kKeptLines = 64;

std::vector<std::string>& Lines() {
    thread_local std::vector<std::string> lines;
    return lines;
}

} // namespace

void RecordLogLine(const char* format, ...) {
    if (!format)
        return;
    va_list arguments;
    va_start(arguments, format);
    // Measuring uses up a va_list, so the first pass runs on a copy.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // The extra byte is for vsnprintf's terminator: "ab\n" has length 3, is written into 4
        // bytes, cut back to 3 and trimmed to "ab".
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, arguments);
        line.resize(static_cast<size_t>(length));
    }
    va_end(arguments);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty())
        return;
    std::vector<std::string>& lines = Lines();
    // The 65th line pushes out the oldest.
    if (lines.size() == kKeptLines)
        lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

void ClearLogLines() {
    Lines().clear();
}

std::vector<std::string> TakeLogLines() {
    std::vector<std::string> lines;
    lines.swap(Lines());
    return lines;
}

} // namespace kpdfpy
