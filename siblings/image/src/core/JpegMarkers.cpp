/*
 * Walks a JPEG's segments from the start marker to the first scan or end marker and gathers the
 * frame header, density, EXIF and ICC chunks. The spans it keeps point into the input, which must
 * outlive the result. Reading succeeds for any coding; isDecodable() then tells whether the frame
 * is of a kind that is supported.
 */
#include "core/JpegMarkers.h"

#include "core/Error.h"

#include <cstring>

namespace kimg {
namespace {

bool isStandalone(uint8_t marker) {
    return marker == 0x01 || isJpegRestart(marker);
}

void readSegment(JpegMarkers& markers, uint8_t marker, ByteSpan segment) {
    if (marker == 0xE0 && segment.size >= 12 && std::memcmp(segment.data, "JFIF", 5) == 0) {
        markers.densityUnits = segment.at(7);
        markers.xDensity = segment.be16(8);
        markers.yDensity = segment.be16(10);
    } else if (marker == 0xE1 && segment.size >= 6 && std::memcmp(segment.data, "Exif\0\0", 6) == 0 &&
               markers.exif.size == 0) {
        // Only the first EXIF segment is kept; later ones are ignored.
        markers.exif = segment;
    } else if (marker == 0xE2 && segment.size > 14 && std::memcmp(segment.data, "ICC_PROFILE", 12) == 0) {
        markers.iccChunks.push_back(segment);
    } else if (isJpegFrameHeader(marker) && segment.size >= 6 && !markers.hasFrame) {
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
    return unsupportedFeature().empty();
}

std::string JpegMarkers::unsupportedFeature() const {
    if (!hasFrame)
        return "no frame header";
    if (frameMarker == 0xC3 || frameMarker == 0xC7 || frameMarker == 0xCB || frameMarker == 0xCF)
        return "lossless coding is not supported";
    // The lossless markers CB and CF have returned above, so this catches C9, CA, CD and CE.
    if (frameMarker >= 0xC9)
        return "arithmetic coding is not supported";
    if (frameMarker != 0xC0 && frameMarker != 0xC1 && frameMarker != 0xC2)
        return "hierarchical coding is not supported";
    if (precision != 8)
        return std::to_string(precision) + "-bit samples are not supported";
    if (components != 1 && components != 3 && components != 4)
        return std::to_string(components) + " colour components are not supported";
    return {};
}

JpegMarkers readJpegMarkers(ByteSpan bytes, JpegDamage damage) {
    require(bytes.data != nullptr && bytes.has(0, 2) && bytes.at(0) == 0xFF && bytes.at(1) == 0xD8,
            Status::unsupported);
    const bool damageFails = damage == JpegDamage::fails;
    JpegMarkers markers;
    size_t at = 2;
    while (bytes.has(at, 2)) {
        if (bytes.at(at) != 0xFF) {
            require(!damageFails, Status::corrupt);
            break;
        }
        // Stops on the last FF of a run, the one directly before the marker code.
        while (bytes.has(at, 2) && bytes.at(at + 1) == 0xFF)
            ++at; // fill bytes
        if (!bytes.has(at, 2))
            break;
        const uint8_t marker = bytes.at(at + 1);
        at += 2;
        // These markers have no length field, so the next marker follows at once.
        if (isStandalone(marker))
            continue;
        if (marker == kJpegStartOfScan)
            markers.scanStart = at - 2;
        if (marker == kJpegStartOfScan || marker == kJpegEndOfImage)
            break;
        // The length counts its own two bytes, so less than 2 is malformed; 0 stands in when the
        // field itself is cut off.
        const size_t length = bytes.has(at, 2) ? bytes.be16(at) : 0;
        const bool whole = length >= 2 && bytes.has(at, length);
        // A frame header needs 2 length bytes and the 6 that readSegment() reads.
        const bool shortFrame = isJpegFrameHeader(marker) && !markers.hasFrame && length < 8;
        if (!damageFails && (!whole || shortFrame))
            break;
        require(whole, Status::corrupt, "the data ends inside the headers");
        readSegment(markers, marker, ByteSpan{bytes.data + at + 2, length - 2});
        at += length;
    }
    // Both damage modes end here, so a returned result has a frame header.
    require(markers.hasFrame, Status::corrupt, "no frame header before the image data");
    return markers;
}

} // namespace kimg
