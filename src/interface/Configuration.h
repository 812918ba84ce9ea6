#pragma once

#include "engine/DocumentInformation.h"
#include "engine/WriterOptions.h"

#include <string>
#include <vector>

namespace kestrel {

struct WriterSettings;

// The configuration keys: fill the settings and the two start-up records. A key of the wrong type or
// range is ignored. Returns why the configuration cannot be used, empty when it can: a text that is not
// one JSON object, encryption asked of archival output, a password PDFDocEncoding cannot hold.
std::string ReadConfiguration(const std::string& json, WriterSettings& settings, WriterOptions& options,
                              LogSettings& log);

// The document information keys and the extra font folders; a date the text leaves out is now.
// Malformed UTF-8 in a text is replaced and reported through the host's log.
void ReadDocumentInformation(const std::string& json, DocumentInformation& information,
                             std::vector<std::string>& fontFolders, const DocumentDate& now);

} // namespace kestrel
