#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"
#include "images/TiffPageInformation.h"

#include <optional>

namespace kestrel {

class DictionaryContext;
class ObjectsContext;

// The colour space of a TIFF page: the objects it refers to (palette, ICC profile) are written first,
// then WriteValue puts the ColorSpace value into the image dictionary.
class TiffColourSpace {
public:
    // iccVersion4Allowed: whether an ICC profile of version 4 or later may be embedded.
    TiffColourSpace(ObjectsContext& objects, const TIFFPageInformation& info, bool iccVersion4Allowed)
        : objects_(objects), info_(info), iccVersion4Allowed_(iccVersion4Allowed) {}

    Status WriteCompanionObjects();
    void WriteValue(DictionaryContext& dictionary);
    bool IsGrey() const { return info_.colourSpace == TIFFPageInformation::ColourSpace::Grey; }

private:
    const char* DeviceName() const;
    void WriteCalibrated();

    ObjectsContext& objects_;
    const TIFFPageInformation& info_;
    bool iccVersion4Allowed_;
    std::optional<ObjectId> paletteId_;
    std::optional<ObjectId> iccId_;
};

} // namespace kestrel
