#pragma once

#include "HostMessages.h"

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

using kpdftest::HostMessages;
using kpdftest::RecordHostMessage;

// Finishes a memory writer and returns the bytes its stream callback received.
std::string FinishInMemory(PdfWriter* writer, int* result = nullptr);
// A memory writer with the configuration, blank pages, finished: the bytes.
std::string WriteBlankPages(const char* configJson, int pages);
