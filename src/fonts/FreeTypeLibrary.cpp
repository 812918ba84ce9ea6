/*
 * Starts FreeType and opens faces on bytes in memory. If starting fails, library_ stays null and
 * OpenFace returns null from then on. Faces must be destroyed before this object: FT_Done_FreeType
 * also releases faces still open, and the FontFace destructor would then release them a second
 * time.
 */
#include "fonts/FreeTypeLibrary.h"

#include "base/TraceLog.h"

#include <climits>

namespace kestrel {

FreeTypeLibrary::FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        TRACE_LOG("FreeTypeWrapper::FreeTypeWrapper, unexpected failure. failed to initialize Free Type");
    }
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (library_)
        FT_Done_FreeType(library_);
}

std::unique_ptr<FontFace> FreeTypeLibrary::OpenFace(const uint8_t* bytes, size_t length, long faceIndex) {
    if (!library_)
        return nullptr;
    // FreeType takes the length as a signed long, so a larger size could not be passed on intact.
    if (!bytes || length == 0 || length > static_cast<size_t>(LONG_MAX)) {
        TRACE_LOG("FreeTypeWrapper::FillOpenFaceArgumentsForWideString, Cannot read buffer");
        return nullptr;
    }
    // A memory face is not copied by FreeType: the caller's bytes back it for its whole life.
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library_, bytes, static_cast<FT_Long>(length),
                                              static_cast<FT_Long>(faceIndex), &face);
    if (error != 0) {
        // Null when FreeType was built without its error strings.
        const char* message = FT_Error_String(error);
        TRACE_LOG("FreeTypeWrapper::NewFace, unable to load font buffer with index %ld", faceIndex);
        TRACE_LOG("FreeTypeWrapper::NewFace, Free Type Error, Code = %d, Message = %s", error,
                  message ? message : "");
        return nullptr;
    }
    // The FontFace now owns the FreeType face and releases it in its destructor.
    return std::make_unique<FontFace>(face, bytes, length, static_cast<unsigned>(faceIndex));
}

} // namespace kestrel
