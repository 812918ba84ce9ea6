#pragma once

#include "core/ByteSpan.h"

#include <string>
#include <vector>

namespace kimg {

constexpr uint8_t kJpegStartOfScan = 0xDA, kJpegEndOfImage = 0xD9;

inline bool isJpegRestart(uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// SOF0 to SOF15, which share their numbers with DHT (C4), JPG (C8) and DAC (CC).
inline bool isJpegFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// What the segments before the first scan of a JPEG say.
struct JpegMarkers {
    bool hasFrame = false;
    uint8_t frameMarker = 0; // SOFn: C0 baseline, C1 extended, C2 progressive, ...
    int precision = 0, width = 0, height = 0, components = 0;
    int densityUnits = 0, xDensity = 0, yDensity = 0; // JFIF: units 1 per inch, 2 per centimetre
    ByteSpan exif;                                    // the APP1 payload from "Exif\0\0" on, or empty
    std::vector<ByteSpan> iccChunks;                  // APP2 "ICC_PROFILE" payloads, in file order
    size_t scanStart = 0;                             // where the first start-of-scan marker is; 0 when none

    bool isProgressive() const { return frameMarker == 0xC2 || frameMarker == 0xC6; }
    // Huffman-coded, 8-bit DCT (baseline, extended or progressive): what the decoders handle.
    bool isDecodable() const;
    // What keeps a JPEG from being decodable, in words; empty when it is.
    std::string unsupportedFeature() const;
};

// What readJpegMarkers makes of bytes before the first scan that are no well-formed segment (a byte
// that starts no marker, a segment running past the end, a frame header too short to give a size).
enum class JpegDamage {
    fails,      // Status::corrupt: the decoders and the embedding checks take nothing damaged
    endsHeaders // the headers end there, and only the frame header must have come before
};

// Reads the marker segments up to the first scan. Fails with Status::unsupported when the bytes do
// not start a JPEG, and with Status::corrupt when a segment runs past the end before a frame header.
JpegMarkers readJpegMarkers(ByteSpan bytes, JpegDamage damage = JpegDamage::fails);

} // namespace kimg
