/*
 * Turns annotation flag names into a bit set and adjusts such a set for archival output.
 */
#include "annotations/AnnotationFlags.h"

#include <cstring>

namespace kestrel {

namespace {

struct FlagName {
    const char* name;
    int bit;
    // Compared directly with pdfVersion; 0 sets no limit.
    int minimumVersion;
};

const FlagName kFlagNames[] = {
    {"invisible", 1, 0},       {"hidden", 2, 12},           {"print", 4, 12},     {"noZoom", 8, 13},
    {"noRotate", 16, 13},      {"noView", 32, 13},          {"readOnly", 64, 13}, {"locked", 128, 14},
    {"toggleNoView", 256, 15}, {"lockedContents", 512, 17},
};

enum FlagBits { Invisible = 1, Hidden = 2, Print = 4, NoZoom = 8, NoRotate = 16, NoView = 32 };

} // namespace

std::optional<int> ReadAnnotationFlags(const Json::Value& names, int pdfVersion) {
    // No array gives no value, while an empty one gives 0, so callers can tell the two apart.
    if (!names.isArray())
        return std::nullopt;
    int flags = 0;
    for (const Json::Value& name : names) {
        if (!name.isString())
            continue;
        const std::string text = name.asString();
        // Ends the reading but keeps earlier flags: "print", "none", "hidden" gives 4.
        if (text == "none")
            break;
        for (const FlagName& flag : kFlagNames)
            if (text == flag.name && pdfVersion >= flag.minimumVersion)
                flags |= flag.bit;
    }
    return flags;
}

int ArchivalFlags(std::optional<int> flags, AnnotationSubtype subtype) {
    // Hidden and noZoom (10) become 8 once hidden is cleared, then 12 with print; a Text
    // annotation ends at 28.
    int forced = (flags.value_or(0) & ~(Invisible | Hidden | NoView)) | Print;
    if (subtype == AnnotationSubtype::Text)
        forced |= NoZoom | NoRotate;
    return forced;
}

} // namespace kestrel
