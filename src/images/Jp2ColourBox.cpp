/*
 * Finds the ICC profile in a JP2 file by walking its boxes: first the top level for the header
 * box, then that box's content for the colour box. BoxAt does the bounds checks, and FindBox
 * relies on it to step from box to box.
 */
#include "images/Jp2ColourBox.h"

#include <cstring>

namespace kestrel {

namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The pointers refer into the caller's bytes; nothing is copied.
struct Box {
    const uint8_t* type = nullptr;
    const uint8_t* content = nullptr;
    size_t contentSize = 0;
    size_t size = 0; // 0: no sound box here
};

Box BoxAt(const uint8_t* bytes, size_t size, size_t at) {
    Box box;
    if (at + 8 > size)
        return box;
    uint64_t length = BigEndian32(bytes + at);
    size_t header = 8;
    if (length == 1) { // the length follows as 64 bits
        if (at + 16 > size)
            return box;
        length = uint64_t(BigEndian32(bytes + at + 8)) << 32 | BigEndian32(bytes + at + 12);
        header = 16;
    } else if (length == 0) { // to the end
        length = size - at;
    }
    // Comparing with size - at avoids an overflowing sum. Lengths 2 to 7 fail against the header,
    // so a sound box has at least 8 bytes and FindBox moves forward.
    if (length < header || length > size - at)
        return box;
    box.type = bytes + at + 4;
    box.content = bytes + at + header;
    box.contentSize = size_t(length) - header;
    box.size = size_t(length);
    return box;
}

// The content of the first box of that type among the boxes of the bytes.
Box FindBox(const uint8_t* bytes, size_t size, const char* type) {
    for (size_t at = 0;;) {
        const Box box = BoxAt(bytes, size, at);
        if (!box.size)
            return {};
        if (std::memcmp(box.type, type, 4) == 0)
            return box;
        at += box.size;
    }
}

} // namespace

std::string Jp2IccProfile(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 12 || std::memcmp(bytes + 4, "jP  ", 4) != 0)
        return {};
    const Box header = FindBox(bytes, size, "jp2h");
    if (!header.size)
        return {};
    const Box colour = FindBox(header.content, header.contentSize, "colr");
    // Three bytes precede the profile, the first being the method. Only the first colour box is
    // considered, even if a later one holds a profile.
    if (!colour.size || colour.contentSize <= 3 || colour.content[0] != 2)
        return {};
    return std::string(reinterpret_cast<const char*>(colour.content) + 3, colour.contentSize - 3);
}

} // namespace kestrel
