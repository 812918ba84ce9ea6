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
    TiffColourSpace(ObjectsContext& objects, const TIFFPageInformation& info)
        : objects_(objects), info_(info) {}

    Status WriteCompanionObjects();
    void WriteValue(DictionaryContext& dictionary);
    bool IsGrey() const { return info_.colourSpace == TIFFPageInformation::ColourSpace::Grey; }

private:
    const char* DeviceName() const;
    void WriteCalibrated();

    ObjectsContext& objects_;
    const TIFFPageInformation& info_;
    std::optional<ObjectId> paletteId_;
    std::optional<ObjectId> iccId_;
};

} // namespace kestrel
