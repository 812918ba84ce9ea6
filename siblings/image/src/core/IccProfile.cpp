/*
 * Identifies ICC profiles by their header and converts them to and from the numbered chunks that
 * JPEG needs, since one segment cannot exceed 65535 bytes. Unusable input gives 0 or an empty
 * vector, never an exception of its own.
 */
#include "core/IccProfile.h"

#include <cstring>

namespace kimg {
namespace {

constexpr char kJpegIccName[] = "ICC_PROFILE"; // 11 characters and a NUL
constexpr size_t kJpegIccHeader = 14;          // the name, the chunk's number and the chunk count
constexpr size_t kJpegIccChunk = 65519;        // 65535 - 2 (length) - 14

} // namespace

int iccComponents(ByteSpan profile) {
    if (!profile.data || !profile.has(0, 128) || profile.be32(0) > profile.size || profile.be32(0) < 128)
        return 0;
    const char* space = reinterpret_cast<const char*>(profile.data + 16);
    if (std::memcmp(space, "GRAY", 4) == 0)
        return 1;
    if (std::memcmp(space, "RGB ", 4) == 0)
        return 3;
    if (std::memcmp(space, "CMYK", 4) == 0)
        return 4;
    return 0;
}

std::vector<uint8_t> profileFor(ByteSpan profile, int components) {
    if (iccComponents(profile) != components)
        return {};
    // Copies only the size the header declares, dropping any bytes after it.
    return std::vector<uint8_t>(profile.data, profile.data + profile.be32(0));
}

std::vector<uint8_t> joinJpegIccChunks(const std::vector<ByteSpan>& chunks) {
    if (chunks.empty() || chunks.size() > 255)
        return {};
    std::vector<ByteSpan> ordered(chunks.size());
    for (const ByteSpan& chunk : chunks) {
        // Each chunk must hold at least the 14 header bytes; readJpegMarkers() collects only
        // longer ones.
        const size_t number = chunk.at(12), count = chunk.at(13);
        // Numbers start at 1. With as many chunks as the count says and no number used twice,
        // every slot ends up filled, so a gap cannot go unnoticed.
        if (count != chunks.size() || number < 1 || number > count || ordered[number - 1].data)
            return {};
        ordered[number - 1] = ByteSpan{chunk.data + kJpegIccHeader, chunk.size - kJpegIccHeader};
    }
    std::vector<uint8_t> profile;
    for (const ByteSpan& part : ordered)
        profile.insert(profile.end(), part.data, part.data + part.size);
    return profile;
}

std::vector<uint8_t> jpegIccSegments(ByteSpan profile) {
    std::vector<uint8_t> segments;
    // Rounds up: 70000 bytes need 2 segments, carrying 65519 and 4481 bytes.
    const size_t count = (profile.size + kJpegIccChunk - 1) / kJpegIccChunk;
    if (count == 0 || count > 255)
        return segments;
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kJpegIccChunk;
        const size_t part = profile.size - offset < kJpegIccChunk ? profile.size - offset : kJpegIccChunk;
        // The length field counts itself but not the marker, so a full chunk gives 2 + 14 + 65519
        // = 65535, the most 16 bits hold.
        const size_t length = 2 + kJpegIccHeader + part;
        const uint8_t head[] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        segments.insert(segments.end(), head, head + 4);
        segments.insert(segments.end(), kJpegIccName, kJpegIccName + 12);
        segments.push_back(uint8_t(i + 1));
        segments.push_back(uint8_t(count));
        segments.insert(segments.end(), profile.data + offset, profile.data + offset + part);
    }
    return segments;
}

} // namespace kimg
