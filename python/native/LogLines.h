// The library's log lines, kept per thread: the library calls its host log on the thread that made the
// call, so the lines a thread finds after a call are that call's own.
#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

namespace kpdfpy {

// The callback handed to every init call (the library keeps one for the whole process).
void RecordLogLine(const char* format, ...);
// Forgets the lines this thread has collected; each call into the library starts with it.
void ClearLogLines();
// The lines this thread has collected since the last clear, without their line ends, and forgets them.
std::vector<std::string> TakeLogLines();

} // namespace kpdfpy
