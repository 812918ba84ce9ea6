#pragma once

#include "engine/DocumentInformation.h"
#include "engine/WriterOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

struct WriterSettings;

// The configuration keys: fill the settings and the two start-up records. A text the JSON reader
// rejects, or a key of the wrong type or range, leaves the defaults.
void ReadConfiguration(const std::string& json, WriterSettings& settings, WriterOptions& options,
                       LogSettings& log);

// The document information keys and the extra font folders. Malformed UTF-8 in a text is replaced
// and reported through the host's log.
void ReadDocumentInformation(const std::string& json, DocumentInformation& information,
                             std::vector<std::string>& fontFolders);

// "1.5" -> 15: a decimal number times ten, rounded down; nullopt when the text is not a number.
std::optional<int> VersionFromText(const std::string& text);

} // namespace kestrel
