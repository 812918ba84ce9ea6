/*
 * Plain storage for the values of the information dictionary, with a test for whether there is
 * anything to write.
 */
#pragma once

#include "engine/DocumentDate.h"

#include <map>
#include <string>

namespace kestrel {

// The /Info dictionary; texts are PDF text strings.
struct DocumentInformation {
    enum class Trapped { True, False, Unknown };

    std::string title, author, subject, keywords, creator, producer;
    DocumentDate creationDate, modDate;
    Trapped trapped = Trapped::Unknown;
    std::map<std::string, std::string> additionalEntries;

    // Unknown is the unset state of trapped, so an explicit False already makes the information
    // non-empty, as does a single additional entry.
    bool IsEmpty() const {
        return title.empty() && author.empty() && subject.empty() && keywords.empty() && creator.empty() &&
               producer.empty() && !creationDate.IsSet() && !modDate.IsSet() && trapped == Trapped::Unknown &&
               additionalEntries.empty();
    }
};

} // namespace kestrel
