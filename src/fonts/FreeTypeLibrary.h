#pragma once

#include "fonts/FontFace.h"

#include <memory>

namespace kestrel {

// The FreeType library of one writer; faces opened through it read the caller's bytes in place.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    bool Valid() const { return library_ != nullptr; }
    // The face `faceIndex` of the bytes, which must outlive the face; null when FreeType refuses them.
    std::unique_ptr<FontFace> OpenFace(const uint8_t* bytes, size_t length, long faceIndex);

private:
    FT_Library library_ = nullptr;
};

} // namespace kestrel
