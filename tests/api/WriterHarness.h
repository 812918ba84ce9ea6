#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

// Collects what the library reports through the host's log callback.
std::vector<std::string>& HostMessages();
void RecordHostMessage(const char* format, ...);

// Finishes a memory writer and returns the bytes its stream callback received.
std::string FinishInMemory(PdfWriter* writer, int* result = nullptr);
// A memory writer with the configuration, blank pages, finished: the bytes.
std::string WriteBlankPages(const char* configJson, int pages);
