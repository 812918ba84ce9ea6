#include "images/JpegHeader.h"

namespace kestrel {

namespace {

bool IsStartOfFrame(uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool HasNoLength(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

int BigEndian16(const uint8_t* bytes) {
    return bytes[0] << 8 | bytes[1];
}

} // namespace

std::optional<JPEGInformation> ReadJpegInformation(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    size_t position = 2;
    while (position + 4 <= size) {
        if (bytes[position] != 0xFF)
            return std::nullopt; // entropy-coded data before any frame header
        const uint8_t marker = bytes[position + 1];
        if (marker == 0xFF) { // fill byte
            ++position;
            continue;
        }
        if (HasNoLength(marker)) {
            position += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        const size_t length = static_cast<size_t>(BigEndian16(bytes + position + 2));
        if (length < 2 || position + 2 + length > size)
            return std::nullopt;
        if (IsStartOfFrame(marker)) {
            if (length < 8)
                return std::nullopt;
            const uint8_t* frame = bytes + position + 4;
            JPEGInformation information;
            information.height = BigEndian16(frame + 1);
            information.width = BigEndian16(frame + 3);
            information.components = frame[5];
            return information;
        }
        position += 2 + length;
    }
    return std::nullopt;
}

} // namespace kestrel
