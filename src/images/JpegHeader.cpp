#include "images/JpegHeader.h"

#include <cstring>
#include <vector>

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

// The chunks of an ICC profile in APP2 segments: "ICC_PROFILE", a NUL, the chunk's number from 1 and
// the number of chunks, then the bytes.
class IccChunks {
public:
    void Add(const uint8_t* segment, size_t length) {
        if (length <= 14 || std::memcmp(segment, "ICC_PROFILE", 12) != 0)
            return;
        const size_t number = segment[12];
        count_ = count_ ? count_ : segment[13];
        if (number < 1 || number > count_ || segment[13] != count_)
            return;
        chunks_.resize(count_);
        chunks_[number - 1].assign(reinterpret_cast<const char*>(segment) + 14, length - 14);
    }
    std::string Profile() const {
        std::string profile;
        for (const std::string& chunk : chunks_) {
            if (chunk.empty())
                return {};
            profile += chunk;
        }
        return profile;
    }

private:
    size_t count_ = 0;
    std::vector<std::string> chunks_;
};

} // namespace

std::optional<JPEGInformation> ReadJpegInformation(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::optional<JPEGInformation> information;
    IccChunks icc;
    size_t position = 2;
    while (position + 4 <= size) {
        if (bytes[position] != 0xFF)
            break; // entropy-coded data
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
            break;
        const size_t length = static_cast<size_t>(BigEndian16(bytes + position + 2));
        if (length < 2 || position + 2 + length > size)
            break;
        const uint8_t* segment = bytes + position + 4;
        if (marker == 0xE2)
            icc.Add(segment, length - 2);
        if (IsStartOfFrame(marker) && !information) {
            if (length < 8)
                return std::nullopt;
            information.emplace();
            information->height = BigEndian16(segment + 1);
            information->width = BigEndian16(segment + 3);
            information->components = segment[5];
        }
        position += 2 + length;
    }
    if (information)
        information->iccProfile = icc.Profile();
    return information;
}

} // namespace kestrel
