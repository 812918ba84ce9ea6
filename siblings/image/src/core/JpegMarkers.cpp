#include "core/JpegMarkers.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {
namespace {

constexpr uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9;

bool isStandalone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool isFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void readSegment(JpegMarkers& markers, uint8_t marker, ByteSpan segment) {
    if (marker == 0xE0 && segment.size >= 12 && std::memcmp(segment.data, "JFIF", 5) == 0) {
        markers.densityUnits = segment.at(7);
        markers.xDensity = segment.be16(8);
        markers.yDensity = segment.be16(10);
    } else if (marker == 0xE1 && segment.size >= 6 && std::memcmp(segment.data, "Exif\0\0", 6) == 0 &&
               markers.exif.size == 0) {
        markers.exif = segment;
    } else if (marker == 0xEE && segment.size >= 5 && std::memcmp(segment.data, "Adobe", 5) == 0) {
        markers.hasAdobe = true;
    } else if (isFrameHeader(marker) && segment.size >= 6 && !markers.hasFrame) {
        markers.hasFrame = true;
        markers.frameMarker = marker;
        markers.precision = segment.at(0);
        markers.height = segment.be16(1);
        markers.width = segment.be16(3);
        markers.components = segment.at(5);
    }
}

} // namespace

bool JpegMarkers::isDecodable() const {
    const bool huffmanDct = frameMarker == 0xC0 || frameMarker == 0xC1 || frameMarker == 0xC2;
    return hasFrame && huffmanDct && precision == 8 &&
           (components == 1 || components == 3 || components == 4);
}

JpegMarkers readJpegMarkers(ByteSpan bytes) {
    require(bytes.data != nullptr && bytes.has(0, 2) && bytes.at(0) == 0xFF && bytes.at(1) == 0xD8,
            Status::unsupported);
    JpegMarkers markers;
    size_t at = 2;
    while (bytes.has(at, 2)) {
        require(bytes.at(at) == 0xFF, Status::corrupt);
        while (bytes.has(at, 2) && bytes.at(at + 1) == 0xFF)
            ++at; // fill bytes
        if (!bytes.has(at, 2))
            break;
        const uint8_t marker = bytes.at(at + 1);
        at += 2;
        if (isStandalone(marker))
            continue;
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        require(bytes.has(at, 2), Status::corrupt);
        const size_t length = bytes.be16(at);
        require(length >= 2 && bytes.has(at, length), Status::corrupt);
        readSegment(markers, marker, ByteSpan{bytes.data + at + 2, length - 2});
        at += length;
    }
    require(markers.hasFrame, Status::corrupt);
    return markers;
}

} // namespace kimg
