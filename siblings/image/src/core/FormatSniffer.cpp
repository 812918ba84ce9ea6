/*
 * Names an image format by comparing leading bytes with known signatures, in order, and returns
 * the first match. Each test checks the length first, so short input falls through to unknown.
 */
#include "core/FormatSniffer.h"

#include <cstring>

namespace kimg {
namespace {

// The explicit length lets signatures contain NUL bytes, as the TIFF ones do.
bool startsWith(ByteSpan bytes, const char* signature, size_t length, size_t offset = 0) {
    return bytes.has(offset, length) && std::memcmp(bytes.data + offset, signature, length) == 0;
}

bool isPnm(ByteSpan bytes) {
    if (!bytes.has(0, 3) || bytes.at(0) != 'P' || bytes.at(1) < '1' || bytes.at(1) > '6')
        return false;
    const uint8_t next = bytes.at(2);
    return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '#';
}

} // namespace

ImageFormat sniffFormat(ByteSpan bytes) {
    if (bytes.data == nullptr)
        return ImageFormat::unknown;
    if (startsWith(bytes, "\xFF\xD8\xFF", 3))
        return ImageFormat::jpeg;
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n", 8))
        return ImageFormat::png;
    // Either byte order is taken, for classic TIFF (42, '*') and BigTIFF (43, '+').
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4) || startsWith(bytes, "II+\0", 4) ||
        startsWith(bytes, "MM\0+", 4))
        return ImageFormat::tiff;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return ImageFormat::gif;
    // Bytes 4 to 7 hold the RIFF size, which varies and is not compared.
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8))
        return ImageFormat::webp;
    // Matches either the JP2 container or a bare codestream.
    if (startsWith(bytes, "\0\0\0\x0CjP  \r\n\x87\n", 12) || startsWith(bytes, "\xFF\x4F\xFF\x51", 4))
        return ImageFormat::jpeg2000;
    if (startsWith(bytes, "BM", 2) && bytes.has(0, 26))
        return ImageFormat::bmp;
    if (isPnm(bytes))
        return ImageFormat::pnm;
    return ImageFormat::unknown;
}

} // namespace kimg
