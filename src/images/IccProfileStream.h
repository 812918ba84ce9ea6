#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

class ObjectsContext;

// What an ICCBased colour space needs to know of an ICC profile: the number of colour components of
// its data colour space (N) and the device space of that many components (Alternate).
struct IccProfileKind {
    int components = 0;
    const char* alternate = nullptr;
};

// The kind of a grey, RGB or CMYK profile whose header is sound; nullopt for anything else, and for a
// profile of version 4 or later where those are not allowed (PDF/A-1 takes version 2 profiles only).
std::optional<IccProfileKind> IccProfileKindOf(const std::string& profile, bool version4Allowed = true);

// Writes the profile as a stream object with N and Alternate; its object number, or nullopt when the
// stream could not be written.
std::optional<ObjectId> WriteIccProfileStream(ObjectsContext& objects, const std::string& profile,
                                              const IccProfileKind& kind);

// Writes "[/ICCBased N 0 R]" as the value of the open key.
void PutIccBasedColourSpace(ObjectsContext& objects, ObjectId profile);

} // namespace kestrel
