#pragma once

#include <string>
#include <vector>

namespace kpdftest {

// Collects what the library reports through the host's log callback (install RecordHostMessage as the
// LogCallback of a writer; the library keeps it for the process).
std::vector<std::string>& HostMessages();
void RecordHostMessage(const char* format, ...);

} // namespace kpdftest
