#pragma once

#include <string>

namespace kestrel {

// One entry of the catalog's /OutputIntents; texts are PDF text strings.
struct OutputIntentRecord {
    int subtype = 0;
    std::string outputCondition, outputConditionIdentifier, registryName, info;
    int components = 3;
    std::string profile;

    // Components from the colour space signature in the ICC header.
    static int ComponentsOfProfile(const std::string& profile);
};

} // namespace kestrel
